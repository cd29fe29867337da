/*
 * Checks ResponseSchema against reference documents read from RESPONSES_DIR through four routes:
 * validateFile on the path, validate on the bytes, a Stream fed 7-byte pieces, and ValidatedOutput
 * fed 100-byte writes. A reference must give no problem by any route, and ValidatedOutput must
 * pass its bytes to the target unchanged. A spoilt document is a reference with one byte string
 * replaced; the in-memory, streamed and written routes must then give the same non-empty problem
 * list, and validateFile on a temporary copy a non-empty one.
 */
#include <QtTest>

#include "ResponseSchema.h"
#include "ValidatedOutput.h"

using namespace vespo;

// The schema of the response document against the reference documents of the
// output tests, and against documents spoilt in one point each: whole, from a
// file, and in pieces as they are written.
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

// An unreadable reference gives an empty array, which the contains check of spoiltDocumentsDoNot
// then rejects.
QByteArray readReference(const QString& name)
{
    QFile file(QStringLiteral(RESPONSES_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The document given to the validation in pieces of a few bytes, which cut
// through tags, names and texts.
QStringList validateInPieces(const QByteArray& document)
{
    ResponseSchema::Stream stream;
    // The last piece is shorter: a 20-byte document goes in as 7, 7 and 6 bytes.
    for (qsizetype at = 0; at < document.size(); at += 7)
        stream.feed(document.constData() + at, int(std::min<qsizetype>(7, document.size() - at)));
    return stream.finish();
}

// The document written through the validating device: the target receives it unchanged.
QStringList writeValidated(const QByteArray& document, QByteArray* written)
{
    // QBuffer writes into *written, so the caller can compare what reached the target with the
    // input.
    QBuffer target(written);
    target.open(QIODevice::WriteOnly);
    ValidatedOutput out(target);
    for (qsizetype at = 0; at < document.size(); at += 100)
        out.write(document.mid(at, 100));
    return out.finish();
}

} // namespace

void TestResponseSchema::referenceDocumentsConform_data()
{
    QTest::addColumn<QString>("name");
    const QStringList names =
        QDir(QStringLiteral(RESPONSES_DIR)).entryList({QStringLiteral("*.xml")}, QDir::Files);
    // At least six references are required, so an empty or wrong folder cannot pass with no rows.
    QVERIFY(names.size() >= 6);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestResponseSchema::referenceDocumentsConform()
{
    QFETCH(QString, name);
    QCOMPARE(ResponseSchema::validateFile(QStringLiteral(RESPONSES_DIR "/") + name), QStringList());
    const QByteArray document = readReference(name);
    QCOMPARE(ResponseSchema::validate(document), QStringList());
    QCOMPARE(validateInPieces(document), QStringList());
    QByteArray written;
    QCOMPARE(writeValidated(document, &written), QStringList());
    QCOMPARE(written, document);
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
    // The document writes amounts with a decimal comma; the row checks that a point is refused.
    QTest::newRow("amount with a point") << "positiva.xml" << QByteArray("<IMPORTO>1000,50</IMPORTO>")
                                         << QByteArray("<IMPORTO>1000.50</IMPORTO>");
    QTest::newRow("date of seven digits")
        << "positiva.xml" << QByteArray("<DATA_CONTABILE>01022024</DATA_CONTABILE>")
        << QByteArray("<DATA_CONTABILE>0102024</DATA_CONTABILE>");
    // An empty replacement deletes the closing tag.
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
    // Streamed and written validation must report the same problems, in the same order, as the
    // whole document.
    QCOMPARE(validateInPieces(document), problems);
    QByteArray written;
    QCOMPARE(writeValidated(document, &written), problems);

    // The temporary folder and the spoilt file are removed when dir goes out of scope.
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
