/*
 * Checks GridView and its GridModel filled from SQL on a fresh TestHome database. It covers cell
 * texts in Italian number and date formats, column kinds and alignment, titles and widths of empty
 * results, search with selection, and agreement between the grid and RequestListQuery's own
 * result. Column 0 of the model is an icon column, so query column c appears at model column c +
 * 1. Each test installs a home, opens it, inserts its rows and fills a view.
 */
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QHeaderView>

#include "GridView.h"
#include "RequestListQuery.h"
#include "TestHome.h"

using namespace vespo;

class TestGrid : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void cellsAndKinds();
    void eachRowReadsAfresh();
    void emptyQueryKeepsTitles();
    void emptyRequestListsShowTheirTitles_data();
    void emptyRequestListsShowTheirTitles();
    void findAndSelect();
    void listCommandAndGridShowTheSameTexts();
};

void TestGrid::cellsAndKinds()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    // Row 001 gets a closing date of 30 December 1899, while row 002 leaves amount and dates Null.
    QVERIFY(
        !db->exec(QStringLiteral(
                      "INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, NUMERO_RAPPORTO, SI_IMPORTO, DATA_ACCENSIONE, "
                      "DATA_ESTINZIONE) VALUES ('R', '001', 1234567.5, ?, ?)"),
                  {QDateTime(QDate(2021, 3, 15), QTime(0, 0)), QDateTime(QDate(1899, 12, 30), QTime(0, 0))}));
    QVERIFY(!db->exec(
        QStringLiteral("INSERT INTO B_RAPPORTI (CODICE_UNIVOCO, NUMERO_RAPPORTO) VALUES ('R', '002')")));
    GridView view;
    QAbstractItemModelTester tester(view.grid());
    QVERIFY(!view.fill(
        *db, QStringLiteral("SELECT NUMERO_RAPPORTO AS Numero, SI_IMPORTO AS Saldo, DATA_ACCENSIONE AS "
                            "Accensione, DATA_ESTINZIONE AS Estinzione FROM B_RAPPORTI ORDER BY 1")));
    const GridModel* grid = view.grid();
    // Column 0 is the icon column, titled with a single space, so Numero is model column 1 and
    // Saldo column 2.
    QCOMPARE(grid->title(0), QString(" "));
    QVERIFY(view.isColumnHidden(0)); // no icons outside the request list
    // 1234567.5 is shown with dots grouping thousands and a comma before two decimals.
    QCOMPARE(grid->text(0, 2), QString("1.234.567,50"));
    QCOMPARE(grid->kind(2), GridModel::Kind::Number);
    QCOMPARE(grid->text(0, 3), QString("15/03/2021"));
    QCOMPARE(grid->kind(3), GridModel::Kind::DateTime);
    QCOMPARE(grid->text(0, 4), QString("")); // the zero date
    QCOMPARE(grid->text(1, 2), QString(""));
    // Values are looked up by title in the selected row, here the first; a title the query lacks
    // gives an empty string.
    QCOMPARE(
        view.selectedValues({QStringLiteral("Numero"), QStringLiteral("Saldo"), QStringLiteral("Nessuna")}),
        QStringList({"001", "1.234.567,50", ""}));
    QCOMPARE(grid->data(grid->index(0, 2), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignRight | Qt::AlignVCenter));
}

// Rows are read over the same cells: a short text after a long one, Null after text,
// accents, the zero time and the zero date each read as on their own, in the list
// and in the rows a table keeps.
void TestGrid::eachRowReadsAfresh()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    const QVariant null;
    // Rows alternate long and short texts and Nulls, so anything left over from the previous row
    // would show. Row 4 expects its description 00:00:00 and its 1899-12-30 date to read as empty.
    // A midnight time prints as a date alone, while 10:20:30 keeps its time.
    const QList<QVariantList> stored{
        {1, QStringLiteral("Bonifico àè€ a favore di un beneficiario"), 1234.5,
         QDateTime(QDate(2021, 3, 15), QTime(0, 0))},
        {2, QStringLiteral("Rid"), null, null},
        {3, null, -3.0, QDateTime(QDate(2021, 3, 15), QTime(10, 20, 30))},
        {4, QStringLiteral("00:00:00"), 0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {5, QStringLiteral("Prelievo"), 7.25, QDateTime(QDate(2022, 12, 1), QTime(0, 0))}};
    const QList<QStringList> shown{
        {"1", "Bonifico àè€ a favore di un beneficiario", "1.234,50", "15/03/2021"},
        {"2", "Rid", "", ""},
        {"3", "", "-3,00", "15/03/2021 10:20:30"},
        {"4", "", "0,00", ""},
        {"5", "Prelievo", "7,25", "01/12/2022"}};
    // Every row shares the same CODICE_UNIVOCO and NUMERO_RAPPORTO, and PROG_OPE orders them.
    for (const QVariantList& row : stored)
        QVERIFY(
            !db->exec(QStringLiteral("INSERT INTO B_OPERAZIONI (CODICE_UNIVOCO, NUMERO_RAPPORTO, PROG_OPE, "
                                     "DESCRIZIONE, IMPORTO, DATA_REGISTRAZIONE) VALUES (?, ?, ?, ?, ?, ?)"),
                      QVariantList{QStringLiteral("R"), QStringLiteral("1")} + row));
    const QString sql =
        QStringLiteral("SELECT PROG_OPE AS Num, DESCRIZIONE AS Descrizione, IMPORTO AS Importo, "
                       "DATA_REGISTRAZIONE AS Registrazione FROM B_OPERAZIONI ORDER BY 1");
    GridView view;
    QVERIFY(!view.fill(*db, sql));
    // ReportTable reads the same statement without an icon column, so its column c is compared
    // with grid column c + 1.
    ReportTable table;
    QVERIFY(!table.read(*db, sql));
    QCOMPARE(view.grid()->rowCount(), shown.size());
    QCOMPARE(table.rows.size(), shown.size());
    for (int r = 0; r < shown.size(); ++r) {
        QCOMPARE(table.rows[r], shown[r]);
        for (int c = 0; c < shown[r].size(); ++c)
            QCOMPARE(view.grid()->text(r, c + 1), shown[r][c]);
    }
}

void TestGrid::emptyQueryKeepsTitles()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    GridView view;
    // T_RAMO has no rows in a fresh home. The grid therefore has only the icon column and the two
    // titles, three columns, and selectedValues returns one empty string.
    QVERIFY(!view.fill(*db, QStringLiteral("SELECT COD AS Codice, DES AS Descrizione FROM T_RAMO")));
    QCOMPARE(view.grid()->columnCount(), 3);
    QCOMPARE(view.grid()->title(2), QString("Descrizione"));
    // The width is measured with the header font, so the title fits even though no data widens the
    // column.
    QVERIFY(view.columnWidth(2) >=
            view.header()->fontMetrics().horizontalAdvance(QStringLiteral("Descrizione")));
    QCOMPARE(view.selectedValues({QStringLiteral("Codice")}), QStringList({""}));
}

void TestGrid::emptyRequestListsShowTheirTitles_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("widest");
    // For each list state, a title the test expects to be shown.
    QTest::newRow("to answer") << int(RequestState::ToAnswer) << "Soggetto Operazione";
    QTest::newRow("answered") << int(RequestState::Answered) << "Data Risposta";
    QTest::newRow("closed") << int(RequestState::Closed) << "Indirizzo Email";
}

// A list without rows shows the titles the user knows, each one readable, and
// keeps the codes of the requesting body out of sight as a full list does.
void TestGrid::emptyRequestListsShowTheirTitles()
{
    QFETCH(int, state);
    QFETCH(QString, widest);
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    SessionState session;
    session.current = RequestState(state);
    const auto statement = RequestListQuery::build(db->dialect(), session);
    GridView view;
    // Icons are switched on; without them column 0 stays hidden, as cellsAndKinds shows.
    view.setShowsIcons(true);
    QVERIFY(!view.fill(*db, statement.sql, statement.params));
    QCOMPARE(view.grid()->rowCount(), 0);
    // Each of these titles must be a hidden column even when the list has no rows.
    for (const char* hidden : {"CSRCF", "CSR", "CSRD"})
        QVERIFY2(view.isColumnHidden(view.grid()->columnOf(QString::fromLatin1(hidden))), hidden);
    const QFontMetrics metrics(view.header()->font());
    // Starting at 1 skips the icon column and its blank title.
    for (int c = 1; c < view.grid()->columnCount(); ++c) {
        const QString title = view.grid()->title(c);
        if (!view.isColumnHidden(c))
            QVERIFY2(view.columnWidth(c) >= metrics.horizontalAdvance(title), qPrintable(title));
    }
    QVERIFY(!view.isColumnHidden(view.grid()->columnOf(widest)));
}

void TestGrid::findAndSelect()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    GridView view;
    QVERIFY(
        !view.fill(*db, QStringLiteral("SELECT COD AS Codice, DES AS Divisa FROM T_DIVISE ORDER BY COD")));
    // findAndSelect reports true and selects the row matching EUR. The search for NESSUNA finds
    // nothing, returns false and leaves the EUR row selected.
    QVERIFY(view.findAndSelect(QStringLiteral("EUR")));
    QCOMPARE(view.selectedValues({QStringLiteral("Divisa")}), QStringList({"EURO"}));
    QVERIFY(!view.findAndSelect(QStringLiteral("NESSUNA")));
    QCOMPARE(view.selectedValues({QStringLiteral("Codice")}), QStringList({"EUR"}));
}

void TestGrid::listCommandAndGridShowTheSameTexts()
{
    test::TestHome home;
    QVERIFY(home.install());
    auto db = home.open();
    QVERIFY(
        !db->exec(QStringLiteral("INSERT INTO A_DATIGENERALI (CODICE_UNIVOCO, CODICE_STRUTTURA_RICHIEDENTE, "
                                 "INDAGINE_SINTESI, INDAGINE_DATARIC) VALUES ('R1', '0042', 'ROSSI', ?)"),
                  {QDateTime(QDate(2021, 3, 15), QTime(0, 0))}));
    SessionState state;
    RequestListQuery::Result result;
    QVERIFY(!RequestListQuery::run(*db, state, &result));
    QCOMPARE(result.rows.size(), 1);
    const auto statement = RequestListQuery::build(db->dialect(), state);
    GridView view;
    view.setShowsIcons(true);
    GridModel::Options options;
    // The grid gets the same shaper, built from the session and today's date, so its cells can be
    // compared text for text with run's rows.
    options.shaper = RequestListQuery::shaper(state, QDate::currentDate());
    QVERIFY(!view.fill(*db, statement.sql, statement.params, options));
    for (int c = 0; c < result.titles.size(); ++c) {
        // columnOf must find each result title past the icon column.
        const int column = view.grid()->columnOf(result.titles[c]);
        QVERIFY(column > 0);
        QCOMPARE(view.grid()->text(0, column), result.rows[0][c]);
        QCOMPARE(view.isColumnHidden(column), ReportTable::isHidden(result.titles[c]));
    }
    // The receipt stored as a QDateTime reads as a plain dd/MM/yyyy date in the result rows.
    QCOMPARE(result.rows[0][result.titles.indexOf(QStringLiteral("Data Ricezione"))], QString("15/03/2021"));
    QVERIFY(view.isColumnHidden(view.grid()->columnOf(QStringLiteral("CSR"))));
}

QTEST_MAIN(TestGrid)
#include "test_grid.moc"
