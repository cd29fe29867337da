#pragma once

#include <QObject>
#include <QPointer>

#include "CodeLookup.h"
#include "CodeTableLists.h"
#include "MunicipalityDirectory.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace vespo {

class DebugLog;
class MunicipalityCombo;

// The code lists of the response workspace and what a choice in them writes:
// fills cmb(2), cmb(3), cmb(5), cmb(6), cmb(7) and sta(1) to sta(4) from the
// code tables (CARICA_TABELLE), and on a choice writes the chosen description's
// code into its code box; a municipality com(1) to com(4) found in T_COMUNI also
// fills its postcode, province and state. Controls are found by object name in
// the form; those not there are left out.
class CodeListBinding : public QObject
{
    Q_OBJECT
  public:
    CodeListBinding(QWidget* form, const Database& db, QObject* parent = nullptr);

    // CARICA_TABELLE: fills the lists once, logging each step.
    void loadCodeTables(const DebugLog& log);
    void fill(const CodeTableLists::Lists& lists);

    // The choice handlers, by list name ("cmb(2)", "sta(4)", "com(2)" ...).
    void listChosen(const QString& list, const QString& text);
    void municipalityChosen(QComboBox* combo);

  private:
    QComboBox* combo(const QString& name) const;
    QLineEdit* field(const QString& name) const;
    void setField(const QString& name, const QString& text) const;
    static void setComboText(QComboBox* combo, const QString& text);

    QPointer<QWidget> m_form;
    CodeLookup m_lookup;
    MunicipalityDirectory m_municipalities;
    const Database& m_db;
};

} // namespace vespo
