#pragma once

#include <QObject>

#include "CodeLookup.h"
#include "CodeTableLists.h"
#include "EntryFields.h"
#include "MunicipalityDirectory.h"

class QComboBox;
class QLineEdit;

namespace vespo {

class DebugLog;
class MunicipalityCombo;

// The code lists of the response workspace and what a choice in them writes:
// fills cmb(2), cmb(3), cmb(5), cmb(6), cmb(7) and sta(1) to sta(4) from the
// code tables (CARICA_TABELLE), and on a choice writes the chosen description's
// code into its code box; a municipality com(1) to com(4) found in T_COMUNI also
// fills its postcode, province and state. Controls the form did not bind are left out.
class CodeListBinding : public QObject
{
    Q_OBJECT
  public:
    CodeListBinding(const EntryFields& fields, const Database& db, QObject* parent = nullptr);

    // CARICA_TABELLE: fills the lists once, logging each step.
    void loadCodeTables(const DebugLog& log);
    void fill(const CodeTableLists::Lists& lists);

    // The choice handlers, by list (cmb(2), sta(4), com(2) ...).
    void listChosen(EntryField list, const QString& text);
    void municipalityChosen(EntryField list);

  private:
    QComboBox* combo(EntryField f) const;
    void setField(EntryField f, const QString& text) const;
    static void setComboText(QComboBox* combo, const QString& text);

    const EntryFields& m_fields;
    CodeLookup m_lookup;
    MunicipalityDirectory m_municipalities;
    const Database& m_db;
};

} // namespace vespo
