#include <QtTest>

#include "ResponseSchema.h"

using namespace vespo;

// The schema of the response document against the reference documents of the
// output tests, and against documents spoilt in one point each.
class TestResponseSchema : public QObject
{
    Q_OBJECT
  private Q_SLOTS:
    void referenceDocumentsConform_data();
    void referenceDocumentsConform();
    void spoiltDocumentsDoNot_data();
    void spoiltDocumentsDoNot();
};

namespace {

QByteArray readReference(const QString& name)
{
    QFile file(QStringLiteral(RESPONSES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestResponseSchema::referenceDocumentsConform_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names =
        QDir(QStringLiteral(RESPONSES_DIR)).entryList({QStringLiteral("*.xml")}, QDir::Files);
    QVERIFY(names.size() >= 6);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestResponseSchema::referenceDocumentsConform()
{
    QFETCH(QString, name);
    QCOMPARE(ResponseSchema::validateFile(QStringLiteral(RESPONSES_DIR "/") + name), QStringList());
    QCOMPARE(ResponseSchema::validate(readReference(name)), QStringList());
}

void TestResponseSchema::spoiltDocumentsDoNot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("two header elements swapped")
        << "positiva.xml" << QByteArray("<ENTE>01234567890</ENTE>\n  <DATA_RISPOSTA>07032026</DATA_RISPOSTA>")
        << QByteArray("<DATA_RISPOSTA>07032026</DATA_RISPOSTA>\n  <ENTE>01234567890</ENTE>");
    QTest::newRow("always written container missing")
        << "negativa.xml" << QByteArray("<RISPOSTA>") << QByteArray("<RISPOSTA_X>");
    QTest::newRow("amount with a point") << "positiva.xml" << QByteArray("<IMPORTO>1000,50</IMPORTO>")
                                         << QByteArray("<IMPORTO>1000.50</IMPORTO>");
    QTest::newRow("date of seven digits")
        << "positiva.xml" << QByteArray("<DATA_CONTABILE>01022024</DATA_CONTABILE>")
        << QByteArray("<DATA_CONTABILE>0102024</DATA_CONTABILE>");
    QTest::newRow("not well formed") << "negativa.xml" << QByteArray("</TRANSAZIONE>") << QByteArray();
}

void TestResponseSchema::spoiltDocumentsDoNot()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QByteArray document = readReference(name);
    QVERIFY(document.contains(from));
    document.replace(from, to);
    const QStringList problems = ResponseSchema::validate(document);
    QVERIFY(!problems.isEmpty());
    QVERIFY(!ResponseSchema::faultText(problems).isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("spoilt.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document);
    file.close();
    QVERIFY(!ResponseSchema::validateFile(path).isEmpty());
}

QTEST_GUILESS_MAIN(TestResponseSchema)
#include "test_response_schema.moc"
