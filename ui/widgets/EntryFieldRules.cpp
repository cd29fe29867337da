/*
 * Installs focus-out rules on the amount and registration-date line edits of the entry form.
 * Leaving an amount reformats it and, for the two signed amounts, sets a default sign. Leaving a
 * registration date asks ExecutorPrefill whether the executor fields should be filled from the
 * subject, and writes the three values when it returns a person. Each field is looked up in
 * EntryFields, and a field the form lacks is skipped.
 */
#include "EntryFieldRules.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "AmountFormat.h"
#include "ExecutorPrefill.h"

namespace vespo {

namespace {

using F = EntryField;

const EntryField amountFields[] = {F::Amount, F::OffAccountAmount, F::OpeningBalanceAmount,
                                   F::ClosingBalanceAmount, F::AccountAmount};
const EntryField registrationDates[] = {F::RegistrationDate, F::OffAccountRegistrationDate};

} // namespace

EntryFieldRules::EntryFieldRules(const EntryFields& fields, QObject* parent)
    : QObject(parent), m_fields(fields)
{
    for (EntryField f : amountFields)
        if (QLineEdit* edit = field(f))
            edit->installEventFilter(this);
    for (EntryField f : registrationDates)
        if (QLineEdit* edit = field(f))
            edit->installEventFilter(this);
}

QLineEdit* EntryFieldRules::field(EntryField f) const
{
    return m_fields.as<QLineEdit>(f);
}

QString EntryFieldRules::text(EntryField f) const
{
    // Reads a line edit's text, or else a combo box's current text. A field that is neither gives
    // an empty string.
    if (QLineEdit* edit = field(f))
        return edit->text();
    if (auto* c = m_fields.as<QComboBox>(f))
        return c->currentText();
    return {};
}

bool EntryFieldRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            const auto f = m_fields.fieldOf(edit);
            if (f == F::RegistrationDate || f == F::OffAccountRegistrationDate)
                leaveRegistrationDate(edit);
            else
                leaveAmount(edit);
        }
    }
    // The event is never consumed, so the field still loses focus normally.
    return QObject::eventFilter(watched, event);
}

void EntryFieldRules::leaveAmount(QLineEdit* amount)
{
    const QString formatted = AmountFormat::reformat(amount->text());
    // The text is set only when reformatting changes it, which avoids needless textChanged
    // signals.
    if (formatted != amount->text())
        amount->setText(formatted);
    const auto f = m_fields.fieldOf(amount);
    QLineEdit* sign = nullptr;
    // Only Amount and OffAccountAmount have a sign box; the other amounts are only reformatted.
    if (f == F::Amount)
        sign = field(F::Sign);
    else if (f == F::OffAccountAmount)
        sign = field(F::OffAccountSign);
    if (sign)
        sign->setText(AmountFormat::defaultSign(sign->text()));
}

void EntryFieldRules::leaveRegistrationDate(QLineEdit* date)
{
    const bool offAccount = m_fields.fieldOf(date) == F::OffAccountRegistrationDate;
    // The off-account date fills the off-account executor. Both triples are in the order fiscal
    // code, first name, surname, which matches values below.
    const EntryField executor[3] = {offAccount ? F::OffAccountExecutorFiscalCode : F::ExecutorFiscalCode,
                                    offAccount ? F::OffAccountExecutorFirstName : F::ExecutorFirstName,
                                    offAccount ? F::OffAccountExecutorSurname : F::ExecutorSurname};
    const ExecutorPrefill::Person current{text(executor[0]), text(executor[1]), text(executor[2])};
    const ExecutorPrefill::Person subject{text(F::SubjectFiscalCode), text(F::SubjectFirstName),
                                          text(F::SubjectSurname)};
    // An empty result means nothing is to change, and the executor fields keep their text.
    const auto person = ExecutorPrefill::apply(current, subject, text(F::SubjectType));
    if (!person)
        return;
    const QString values[3] = {person->fiscalCode, person->firstName, person->surname};
    for (int i = 0; i < 3; ++i)
        if (QLineEdit* edit = field(executor[i]))
            edit->setText(values[i]);
}

} // namespace vespo
