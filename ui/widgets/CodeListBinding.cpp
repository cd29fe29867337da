#include "CodeListBinding.h"

#include <QComboBox>
#include <QLineEdit>

#include "DebugLog.h"
#include "MunicipalityCombo.h"

namespace vespo {

namespace {

struct CodeList
{
    const char* list;
    CodeLookup::Table table;
    const char* codeField;
};

// Each code list and the box its chosen code goes to.
constexpr CodeList codeLists[] = {
    {"cmb(2)", CodeLookup::Table::Rap, "trap(2)"},      {"cmb(3)", CodeLookup::Table::Indagini, "tope(6)"},
    {"cmb(6)", CodeLookup::Table::Indagini, "topx(6)"}, {"cmb(5)", CodeLookup::Table::Col, "tcol(1)"},
    {"cmb(7)", CodeLookup::Table::Ramo, "tsog(7)"},     {"sta(4)", CodeLookup::Table::Stato, "tsog(11)"},
    {"sta(2)", CodeLookup::Table::Stato, "tsog(16)"},   {"sta(1)", CodeLookup::Table::Stato, "tsog(21)"},
    {"sta(3)", CodeLookup::Table::Stato, "tcol(13)"},
};

struct Address
{
    const char* name;
    const char* postcode; // empty: the birth municipality sets the name only
    const char* province;
    const char* stateCode;
    const char* state;
};

// com(1) to com(4).
constexpr Address addresses[] = {
    {"tsog(10)", "", "", "", ""},
    {"tsog(14)", "tsog(13)", "tsog(15)", "tsog(16)", "sta(2)"},
    {"tsog(19)", "tsog(18)", "tsog(20)", "tsog(21)", "sta(1)"},
    {"tcol(11)", "tcol(10)", "tcol(12)", "tcol(13)", "sta(3)"},
};

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

CodeListBinding::CodeListBinding(QWidget* form, const Database& db, QObject* parent)
    : QObject(parent), m_form(form), m_lookup(db), m_municipalities(db), m_db(db)
{
    for (const CodeList& entry : codeLists) {
        const QString list = name(entry.list);
        if (QComboBox* c = combo(list))
            connect(c, &QComboBox::textActivated, this,
                    [this, list](const QString& text) { listChosen(list, text); });
    }
    for (int n = 1; n <= 4; ++n) {
        QComboBox* c = combo(QStringLiteral("com(%1)").arg(n));
        if (!c)
            continue;
        connect(c, &QComboBox::textActivated, this, [this, c] { municipalityChosen(c); });
        if (auto* typing = qobject_cast<MunicipalityCombo*>(c))
            connect(typing, &MunicipalityCombo::typed, this, [this, c] { municipalityChosen(c); });
    }
}

QComboBox* CodeListBinding::combo(const QString& name) const
{
    return m_form ? m_form->findChild<QComboBox*>(name) : nullptr;
}

QLineEdit* CodeListBinding::field(const QString& name) const
{
    return m_form ? m_form->findChild<QLineEdit*>(name) : nullptr;
}

void CodeListBinding::setField(const QString& name, const QString& text) const
{
    if (QLineEdit* f = field(name))
        f->setText(text);
}

void CodeListBinding::setComboText(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    const int index = combo->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        combo->setCurrentIndex(index);
    else if (combo->isEditable())
        combo->setEditText(text);
}

void CodeListBinding::loadCodeTables(const DebugLog& log)
{
    log.write(QStringLiteral(" CaricaTabelle"));
    fill(CodeTableLists(m_db, log).load());
    log.write(QStringLiteral(" CaricaTabelle OK"));
}

void CodeListBinding::fill(const CodeTableLists::Lists& lists)
{
    const auto add = [this](const char* list, const QStringList& items) {
        if (QComboBox* c = combo(name(list))) {
            const QSignalBlocker blocker(c);
            c->addItems(items);
            c->setCurrentIndex(-1);
        }
    };
    add("cmb(2)", lists.accountTypes);
    add("cmb(7)", lists.branches);
    add("cmb(3)", lists.movementTypes);
    add("cmb(6)", lists.movementTypes);
    add("cmb(5)", lists.linkTypes);
    for (const char* list : {"sta(1)", "sta(2)", "sta(3)", "sta(4)"})
        add(list, lists.states);
    if (QComboBox* branches = combo(QStringLiteral("cmb(7)")); branches && branches->lineEdit())
        branches->lineEdit()->setSelection(0, 0);
}

void CodeListBinding::listChosen(const QString& list, const QString& text)
{
    for (const CodeList& entry : codeLists) {
        if (list != QLatin1String(entry.list))
            continue;
        setField(name(entry.codeField), m_lookup.code(entry.table, text));
        // An account type also names the account, unless it already has a description.
        if (entry.table == CodeLookup::Table::Rap) {
            QLineEdit* description = field(QStringLiteral("trap(19)"));
            if (description && description->text().trimmed().isEmpty())
                description->setText(text);
        }
        return;
    }
    if (QComboBox* c = combo(list); c && list.startsWith(QLatin1String("com(")))
        municipalityChosen(c);
}

void CodeListBinding::municipalityChosen(QComboBox* combo)
{
    const int n = combo->objectName().mid(4, 1).toInt();
    if (n < 1 || n > 4)
        return;
    const auto found = m_municipalities.find(combo->currentText());
    if (!found)
        return;
    // The stored spelling; a completed tail stays selected when the text is the same.
    if (QLineEdit* edit = combo->lineEdit(); edit && edit->text() != found->name) {
        edit->setText(found->name);
    } else if (!combo->lineEdit()) {
        setComboText(combo, found->name);
    }
    const Address& a = addresses[n - 1];
    setField(name(a.name), found->name);
    if (*a.postcode == '\0')
        return;
    setField(name(a.postcode), found->postcode);
    setField(name(a.province), found->province);
    setField(name(a.stateCode), QStringLiteral("ITA"));
    setComboText(this->combo(name(a.state)), QStringLiteral("ITALIA"));
}

} // namespace vespo
