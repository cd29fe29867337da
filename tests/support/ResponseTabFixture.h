#pragma once

#include <memory>

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "CodeListBinding.h"
#include "CodeTableLists.h"
#include "DebugLog.h"
#include "EntryFieldRules.h"
#include "ErrorBar.h"
#include "ResponseContext.h"
#include "RunSettings.h"
#include "ScriptedDialogs.h"
#include "TestHome.h"

namespace vespo::test {

// An entry tab of the response workspace hosted as the workspace hosts it, on a
// temporary installation that holds one stored request and one answer subject (a
// natural person, already the current subject): the tab gets a ResponseContext
// with scripted dialogs, an error bar, the shared entry fields — with stand-ins
// for the subject fields the executor pre-fill reads — and, once the tab exists,
// the code lists (T_INDAGINI gets two types) and the field rules over them.
// Header-only, so that only the GUI tests that use it link the ui library.
class ResponseTabFixture
{
  public:
    static QString request() { return QStringLiteral("01234567890-00R4M20240000001"); }
    static QString fiscalCode() { return QStringLiteral("RSSMRA80A01H501U"); }

    ResponseTabFixture()
    {
        m_ready = home.install() && (database = home.open()) && store();
        settings.home = home.path();
        settings.helpPath = home.file(QStringLiteral("help/html/index.html"));
        settings.startDate = QStringLiteral("07/03/2026");
        selection.request = request();
        selection.requestType = QStringLiteral("1");
        selection.subjectFiscalCode = fiscalCode();

        auto* layout = new QVBoxLayout(&window);
        errors = new ErrorBar(dialogs, &window);
        errors->hide();
        layout->addWidget(errors);
        // The subjects tab's fields, as the transactions tab reads them.
        subjectType = fields.bind(EntryField::SubjectType, new QComboBox(&window));
        subjectType->addItems({QStringLiteral("PF"), QStringLiteral("PNF")});
        subjectFiscalCode = fields.bind(EntryField::SubjectFiscalCode, new QLineEdit(fiscalCode(), &window));
        subjectFirstName =
            fields.bind(EntryField::SubjectFirstName, new QLineEdit(QStringLiteral("MARIO"), &window));
        subjectSurname =
            fields.bind(EntryField::SubjectSurname, new QLineEdit(QStringLiteral("ROSSI"), &window));
        for (QWidget* w : {static_cast<QWidget*>(subjectType), static_cast<QWidget*>(subjectFiscalCode),
                           static_cast<QWidget*>(subjectFirstName), static_cast<QWidget*>(subjectSurname)})
            w->hide();
        if (m_ready)
            context = std::make_unique<ResponseContext>(ResponseContext{
                *database, dialogs, *errors, settings, selection, fields, [this] { return header; }});
    }

    bool ready() const { return m_ready; }

    // Builds the tab in the window at 1366 x 768 and shows it; then the code lists
    // and the field rules, as the workspace does once all its tabs exist.
    template <typename Tab> Tab* host()
    {
        auto* tab = new Tab(*context, &window);
        static_cast<QVBoxLayout*>(window.layout())->insertWidget(0, tab, 1);
        tab->show();
        codeLists = new CodeListBinding(fields, *database, &window);
        codeLists->fill(CodeTableLists(*database, log).load());
        rules = new EntryFieldRules(fields, &window);
        window.resize(1366, 768);
        window.show();
        return tab;
    }

    // From now on the database refuses to insert rows into the table (event
    // "INSERT") or to change them ("UPDATE"), with an error of its own.
    bool refuse(const QString& table, const QString& event)
    {
        const QString name = QStringLiteral("vespo_rifiuta_") + event.toLower();
        if (database->engine() == Engine::Sqlite)
            return !database->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN "
                                                  "SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                                       .arg(name, event, table));
        return !database->exec(QStringLiteral("CREATE OR REPLACE FUNCTION vespo_rifiuta() RETURNS trigger "
                                              "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION "
                                              "'scrittura rifiutata'; END $$")) &&
               !database->exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE "
                                              "FUNCTION vespo_rifiuta()")
                                   .arg(name, event, table));
    }

    // The rows of a query, as TestHome's rows() gives them.
    QStringList rows(const QString& sql, const QVariantList& params = {}) const
    {
        return test::rows(*database, sql, params);
    }

    TestHome home;
    std::unique_ptr<Database> database;
    RunSettings settings;
    ScriptedDialogs dialogs;
    ResponseSelection selection;
    EntryFields fields{entryFieldNames()};
    AnswerHeader header{QStringLiteral("05/03/2024"), QStringLiteral("7")};
    DebugLog log;
    QWidget window;
    ErrorBar* errors = nullptr;
    QComboBox* subjectType = nullptr;
    QLineEdit* subjectFiscalCode = nullptr;
    QLineEdit* subjectFirstName = nullptr;
    QLineEdit* subjectSurname = nullptr;
    CodeListBinding* codeLists = nullptr;
    EntryFieldRules* rules = nullptr;
    std::unique_ptr<ResponseContext> context;

  private:
    bool store()
    {
        return !database->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, TIPO_RICHIESTA, "
                                              "ESISTONO_RAPPORTI) VALUES (?, ?, ?)"),
                               {request(), QStringLiteral("1"), QStringLiteral("0")}) &&
               !database->exec(QStringLiteral("INSERT INTO B_SOGGETTI (CODICE_UNIVOCO, TIPO, CF, PIVA, NOME, "
                                              "COGNOME) VALUES (?, ?, ?, ?, ?, ?)"),
                               {request(), QStringLiteral("PF"), fiscalCode(), QStringLiteral(""),
                                QStringLiteral("MARIO"), QStringLiteral("ROSSI")}) &&
               !database->exec(QStringLiteral("INSERT INTO T_INDAGINI (COD, DES) VALUES (?, ?), (?, ?)"),
                               {QStringLiteral("001"), QStringLiteral("Bonifico"), QStringLiteral("002"),
                                QStringLiteral("Versamento contanti")});
    }

    bool m_ready = false;
};

} // namespace vespo::test
