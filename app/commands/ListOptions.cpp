/*
 * Turns the list options of a command line into the state, row limit and operator filter of a
 * request list.
 */
#include "ListOptions.h"

namespace vespo {

std::optional<RequestState> ListOptions::stateNamed(const QString& text)
{
    if (text == QLatin1String("da-rispondere"))
        return RequestState::ToAnswer;
    if (text == QLatin1String("risposte"))
        return RequestState::Answered;
    if (text == QLatin1String("chiuse"))
        return RequestState::Closed;
    return std::nullopt;
}

QList<OptionParser::Option> ListOptions::options()
{
    return {{QStringLiteral("stato"), QStringLiteral("Elenco da mostrare."), QStringLiteral("STATO")},
            {QStringLiteral("tutte"), QStringLiteral("Tutte le indagini, non solo le ultime 200."), {}},
            {QStringLiteral("operatore"), QStringLiteral("Solo un operatore."), QStringLiteral("CF")}};
}

std::optional<SessionState> ListOptions::state(const OptionParser& options, QString* error)
{
    const QString stateText = options.value(QStringLiteral("stato"));
    // Without --stato the to-answer list is chosen; a given but unknown name falls to the error
    // below.
    const auto state = stateText.isEmpty() ? RequestState::ToAnswer : stateNamed(stateText);
    if (!state) {
        if (error)
            *error = QStringLiteral("Stato non valido: ") + stateText +
                     QStringLiteral(" (ammessi: da-rispondere, risposte, chiuse)");
        return std::nullopt;
    }
    SessionState list;
    list.current = *state;
    // --tutte picks SessionState::fullLimit, otherwise shortLimit.
    list.rowLimit =
        options.isSet(QStringLiteral("tutte")) ? SessionState::fullLimit : SessionState::shortLimit;
    // Empty when --operatore is absent, since value() then returns an empty string.
    list.operatorCode = options.value(QStringLiteral("operatore")).trimmed();
    return list;
}

} // namespace vespo
