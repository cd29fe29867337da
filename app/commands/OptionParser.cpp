/*
 * Parses a headless command line against a fixed list of options into a map of option values and a
 * list of positional arguments. It also lays out the option lines of the help. Each call to parse
 * clears all earlier results, and parsing stops at the first error.
 */
#include "OptionParser.h"

#include <algorithm>

namespace vespo {

const OptionParser::Option* OptionParser::find(const QString& name) const
{
    // Linear search by name without dashes; the first match wins.
    for (const Option& option : m_options)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool OptionParser::parse(const QStringList& arguments)
{
    m_values.clear();
    m_positional.clear();
    m_error.clear();
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", any word not starting with a dash and a lone "-" (the standard-input marker
        // used by load) are all positional.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            m_positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Two characters are dropped from every other word. A single-dash word such as "-x" is
        // therefore never looked up below and is reported as unknown.
        QString name = argument == QLatin1String("-h") ? QStringLiteral("help") : argument.mid(2);
        QString value;
        bool hasValue = false;
        // "--pdf=out.pdf" splits into name "pdf" and value "out.pdf"; "--pdf=" gives an empty
        // value that still counts as given.
        if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals >= 0) {
            value = name.mid(equals + 1);
            name.truncate(equals);
            hasValue = true;
        }
        const Option* option = argument.startsWith(QLatin1String("--")) || argument == QLatin1String("-h")
                                   ? find(name)
                                   : nullptr;
        if (!option) {
            m_error = QStringLiteral("Opzione sconosciuta: ") + argument;
            return false;
        }
        if (option->valueName.isEmpty()) {
            if (hasValue) {
                m_error = QStringLiteral("L'opzione --") + name + QStringLiteral(" non vuole un valore");
                return false;
            }
        } else if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                m_error = QStringLiteral("L'opzione --") + name + QStringLiteral(" vuole un valore (") +
                          option->valueName + QLatin1Char(')');
                return false;
            }
            // The next word is taken as the value even if it starts with dashes: "--pdf --elenco"
            // gives pdf the value "--elenco".
            value = arguments[++i];
        }
        // A repeated option keeps only its last value, since QHash::insert replaces it.
        m_values.insert(name, value);
    }
    return true;
}

QString OptionParser::describe(const QList<Option>& options)
{
    QStringList heads;
    qsizetype width = 0;
    for (const Option& option : options) {
        heads << QStringLiteral("--") + option.name +
                     (option.valueName.isEmpty() ? QString() : QLatin1Char(' ') + option.valueName);
        // Every head is padded to the longest plus two. For example, "--pdf FILE" (10) and
        // "--tutte" (7) are both padded to 12 before their descriptions.
        width = std::max(width, heads.last().size());
    }
    QString text;
    for (qsizetype i = 0; i < options.size(); ++i)
        text += QStringLiteral("  ") + heads[i].leftJustified(width + 2) + options[i].description +
                QLatin1Char('\n');
    return text;
}

} // namespace vespo
