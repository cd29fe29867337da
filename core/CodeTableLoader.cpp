/*
 * Turns the text of a code-table file into rows checked against the table's schema columns, then
 * swaps a table's contents for those rows. parse rejects an unknown table or the first malformed
 * line and writes a message through error. replace deletes every row and inserts the new ones
 * inside one transaction, committing only after every insert has succeeded.
 */
#include "CodeTableLoader.h"

#include "Schema.h"

namespace vespo {

QStringList CodeTableLoader::loadableTables()
{
    // The schema's code tables plus the municipalities table.
    return Schema::codeTables() << QStringLiteral("T_COMUNI");
}

std::optional<CodeTableLoader::Rows> CodeTableLoader::parse(const QString& table, const QString& text,
                                                            QString* error)
{
    // Names are matched in upper case, so "t_comuni" is accepted, while the message quotes the
    // name as given.
    const QString name = table.toUpper();
    // error is written without a null check, so callers must pass a valid pointer.
    if (!loadableTables().contains(name)) {
        *error = QStringLiteral("Tabella sconosciuta: ") + table + QStringLiteral(". Tabelle ammesse: ") +
                 loadableTables().join(QStringLiteral(", "));
        return std::nullopt;
    }
    const QList<Column> columns = Schema::table(name).columns;
    QStringList header;
    for (const Column& c : columns)
        header << c.name;

    Rows rows;
    // Windows line ends become '\n' before splitting.
    const QStringList lines =
        QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines[i];
        // Blank lines are skipped but still counted, so the line numbers in messages match the
        // file.
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char(';'));
        // Only before the first data row, a line whose upper-cased text equals the column names
        // joined by ';' is skipped.
        if (rows.isEmpty() && fields.join(QLatin1Char(';')).toUpper() == header.join(QLatin1Char(';')))
            continue; // a header line
        const auto bad = [&](const QString& why) {
            *error = QStringLiteral("Riga %1 non valida (%2): %3").arg(i + 1).arg(why, line);
            return std::nullopt;
        };
        // Too few fields fails; extra fields are dropped below, so "A;B;C" for a two-column table
        // keeps "A" and "B".
        if (fields.size() < columns.size())
            return bad(QStringLiteral("attesi %1 campi separati da ';'").arg(columns.size()));
        fields = fields.mid(0, columns.size());
        for (QString& f : fields)
            f = f.trimmed();
        if (fields[0].isEmpty())
            return bad(QStringLiteral("il primo campo è vuoto"));
        // Widths are checked after trimming, so surrounding spaces do not count.
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (fields[c].size() > columns[c].width)
                return bad(QStringLiteral("%1 più lungo di %2 caratteri")
                               .arg(columns[c].name)
                               .arg(columns[c].width));
        rows << fields;
    }
    return rows;
}

std::optional<DbError> CodeTableLoader::replace(Database& db, const QString& table, const Rows& rows)
{
    const Table& t = Schema::table(table);
    Transaction transaction(db);
    // A failed begin returns before any row is touched.
    if (transaction.error())
        return transaction.error();
    if (auto error = db.exec(QStringLiteral("DELETE FROM ") + t.name))
        return error;
    {
        Statement insert = db.prepareInsert(t.name);
        if (!insert.ok())
            return insert.error();
        for (const QStringList& row : rows) {
            QVariantList values;
            for (const QString& field : row)
                values << field;
            if (!insert.exec(values))
                return insert.error();
        }
    }
    // The commit's error, if any, is the result.
    return transaction.commit();
}

} // namespace vespo
