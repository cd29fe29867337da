#include "EntryFieldRules.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "AmountFormat.h"
#include "ExecutorPrefill.h"

namespace vespo {

namespace {

const char* const amountFields[] = {"tope(4)", "topx(4)", "trap(11)", "trap(15)", "trap(17)"};
const char* const registrationDates[] = {"tope(1)", "topx(1)"};

} // namespace

EntryFieldRules::EntryFieldRules(QWidget* form, QObject* parent) : QObject(parent), m_form(form)
{
    for (const char* name : amountFields)
        if (QLineEdit* f = field(QString::fromLatin1(name)))
            f->installEventFilter(this);
    for (const char* name : registrationDates)
        if (QLineEdit* f = field(QString::fromLatin1(name)))
            f->installEventFilter(this);
}

QLineEdit* EntryFieldRules::field(const QString& name) const
{
    return m_form ? m_form->findChild<QLineEdit*>(name) : nullptr;
}

QString EntryFieldRules::text(const QString& name) const
{
    if (QLineEdit* f = field(name))
        return f->text();
    if (auto* c = m_form ? m_form->findChild<QComboBox*>(name) : nullptr)
        return c->currentText();
    return {};
}

bool EntryFieldRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
            const QString name = edit->objectName();
            if (name == QLatin1String("tope(1)") || name == QLatin1String("topx(1)"))
                leaveRegistrationDate(edit);
            else
                leaveAmount(edit);
        }
    }
    return QObject::eventFilter(watched, event);
}

void EntryFieldRules::leaveAmount(QLineEdit* amount)
{
    const QString formatted = AmountFormat::reformat(amount->text());
    if (formatted != amount->text())
        amount->setText(formatted);
    const QString name = amount->objectName();
    QLineEdit* sign = nullptr;
    if (name == QLatin1String("tope(4)"))
        sign = field(QStringLiteral("tope(5)"));
    else if (name == QLatin1String("topx(4)"))
        sign = field(QStringLiteral("topx(5)"));
    if (sign)
        sign->setText(AmountFormat::defaultSign(sign->text()));
}

void EntryFieldRules::leaveRegistrationDate(QLineEdit* date)
{
    const bool offAccount = date->objectName() == QLatin1String("topx(1)");
    const QStringList executor =
        offAccount
            ? QStringList{QStringLiteral("topx(8)"), QStringLiteral("topx(9)"), QStringLiteral("topx(10)")}
            : QStringList{QStringLiteral("tope(7)"), QStringLiteral("tope(8)"), QStringLiteral("tope(9)")};
    const ExecutorPrefill::Person current{text(executor[0]), text(executor[1]), text(executor[2])};
    const ExecutorPrefill::Person subject{text(QStringLiteral("tsog(2)")), text(QStringLiteral("tsog(5)")),
                                          text(QStringLiteral("tsog(6)"))};
    const auto person = ExecutorPrefill::apply(current, subject, text(QStringLiteral("cmb(1)")));
    if (!person)
        return;
    const QString values[3] = {person->fiscalCode, person->firstName, person->surname};
    for (int i = 0; i < 3; ++i)
        if (QLineEdit* f = field(executor[i]))
            f->setText(values[i]);
}

} // namespace vespo
