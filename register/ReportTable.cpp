#include "ReportTable.h"

#include <QRegularExpression>

#include "Conversions.h"

namespace vespo {

namespace {

bool looksLikeStoredDate(const QString& text)
{
    static const QRegularExpression iso(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}(\.\d+)?$)"));
    return iso.match(text).hasMatch();
}

ReportTable::Kind kindOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return ReportTable::Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ReportTable::Kind::DateTime;
    default:
        return looksLikeStoredDate(value.toString()) ? ReportTable::Kind::DateTime : ReportTable::Kind::Text;
    }
}

QString cellText(const QVariant& value, ReportTable::Kind kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case ReportTable::Kind::DateTime:
        if (value.typeId() == QMetaType::QString)
            if (auto text = conv::isoDateText(value.toString()))
                return *text;
        return conv::toText(conv::toDate(value));
    case ReportTable::Kind::Number: {
        const int type = value.metaType().id();
        if (type == QMetaType::Double || type == QMetaType::Float)
            return conv::formatNumber(value.toDouble(), 2);
        return value.toString();
    }
    case ReportTable::Kind::Text:
        break;
    }
    return conv::toText(value);
}

} // namespace

std::optional<DbError> ReportTable::read(const Database& db, const QString& sql, const QVariantList& params,
                                         const Shaper& shaper)
{
    return stream(
        db, sql, params, nullptr, [this](const QStringList& row) { rows << row; }, shaper);
}

std::optional<DbError> ReportTable::stream(const Database& db, const QString& sql, const QVariantList& params,
                                           const std::function<void(const QStringList& titles)>& start,
                                           const std::function<void(const QStringList& row)>& row,
                                           const Shaper& shaper)
{
    titles.clear();
    kinds.clear();
    rows.clear();
    Query q = db.query(sql, params);
    if (!q.ok())
        return q.error();
    const int columns = q.columnCount();
    for (int i = 0; i < columns; ++i)
        titles << q.columnName(i);
    if (shaper)
        titles = shaper.titles(titles);
    if (start)
        start(titles);
    kinds.fill(Kind::Text, columns);
    QVector<bool> decided(columns, false);
    QStringList cells;
    while (q.next()) {
        cells.clear();
        cells.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            const QVariant value = q.value(i);
            if (!decided[i] && !value.isNull()) {
                decided[i] = true;
                kinds[i] = kindOf(value);
            }
            cells << cellText(value, kinds[i]);
        }
        if (shaper)
            shaper.row(cells);
        row(cells);
    }
    kinds.resize(titles.size());
    return std::nullopt;
}

bool ReportTable::isHidden(const QString& title)
{
    return title.startsWith(QLatin1String("CSR"));
}

} // namespace vespo
