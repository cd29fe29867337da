/*
 * Runs one SQL statement on the raw SQLite handle of a SqliteConnection. The constructor registers
 * with the connection and prepares; a prepare failure is kept and returned by every exec. exec
 * resets the statement, binds the values and steps once, holding any first row in m_pending so
 * that next() can hand it out; next() steps further and resets at the end. The readers act only
 * while m_onRow is set and read the engine's current row in place. detach(), called by the closing
 * connection, finalizes the statement and leaves a cursor that fails every later run.
 */
#include "SqliteCursor.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QTime>

#include "SqliteConnection.h"

namespace vespo {

namespace {

// The type Qt's driver gives a column of this declared type.
QMetaType declaredType(const QString& declared)
{
    // Names are lowered and matched whole, except that numeric matches any suffix. For example,
    // INTEGER gives Int, NUMERIC(10,2) gives Double, and VARCHAR(50) or BIGINT fall back to
    // QString.
    const QString type = declared.toLower();
    if (type == QLatin1String("integer") || type == QLatin1String("int"))
        return QMetaType(QMetaType::Int);
    if (type == QLatin1String("double") || type == QLatin1String("float") || type == QLatin1String("real") ||
        type.startsWith(QLatin1String("numeric")))
        return QMetaType(QMetaType::Double);
    if (type == QLatin1String("blob"))
        return QMetaType(QMetaType::QByteArray);
    if (type == QLatin1String("boolean") || type == QLatin1String("bool"))
        return QMetaType(QMetaType::Bool);
    return QMetaType(QMetaType::QString);
}

// Values Qt's drivers bind as Null besides QVariant() itself.
bool bindsAsNull(const QVariant& value)
{
    // So a null QString, a null QByteArray or an invalid date or time binds as Null, while an
    // empty QString that is not null binds as empty text.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

// Writes text as UTF-8 at out, which has room for three bytes per character; false
// (out unspecified) for text with surrogates, left to the engine's own conversion.
bool toUtf8(QStringView text, char* out, qsizetype* size)
{
    // A UTF-16 unit below 0x80 takes one byte, below 0x800 two, and any other three, so three
    // bytes per unit bound the output. For example, U+00E9 becomes C3 A9.
    char* p = out;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Any unit in the surrogate range stops the copy at once, whether it stands alone or
            // in a pair.
            return false;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *size = p - out;
    return true;
}

// The message a detached cursor gives on every later exec when it had no prepare error of its own.
const QString notPrepared = QStringLiteral("Connessione al database chiusa");

} // namespace

SqliteCursor::SqliteCursor(SqliteConnection& connection, const QString& sql)
    : m_connection(&connection), m_handle(connection.handle())
{
    // The cursor is registered even when prepare fails, so destroying the connection still
    // detaches it and the destructor's remove finds it.
    connection.add(this);
    const void* tail = nullptr;
    // The byte length includes the terminating zero. tail is set past the end of the first
    // statement.
    const int result =
        sqlite3_prepare16_v2(m_handle, sql.utf16(), int((sql.size() + 1) * sizeof(char16_t)), &m_stmt, &tail);
    if (result != SQLITE_OK) {
        m_prepareError = error(QStringLiteral("Unable to execute statement"), result);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    } else if (tail && !QStringView(static_cast<const char16_t*>(tail)).trimmed().isEmpty()) {
        m_prepareError =
            error(QStringLiteral("Unable to execute multiple statements at a time"), SQLITE_MISUSE);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    } else if (!m_stmt) {
        // Only blanks or a comment: Qt's driver refuses it as well.
        m_prepareError =
            DbError{QString::number(SQLITE_MISUSE), QStringLiteral("Unable to execute statement")};
    }
}

SqliteCursor::~SqliteCursor()
{
    if (m_connection)
        m_connection->remove(this);
    // sqlite3_finalize does nothing on a null statement, so a failed or detached cursor needs no
    // check.
    sqlite3_finalize(m_stmt);
}

void SqliteCursor::detach()
{
    // The handle is cleared with the statement so that error() and changes() no longer use the
    // closing connection. m_atEnd keeps next() from stepping.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_connection = nullptr;
    m_handle = nullptr;
    m_pending = m_onRow = false;
    m_atEnd = true;
    // An existing prepare error is kept, so exec keeps reporting the first failure.
    if (!m_prepareError)
        m_prepareError = DbError{QString(), notPrepared};
}

int SqliteCursor::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

DbError SqliteCursor::error(const QString& context, int code) const
{
    // The form Qt's driver gives through toDbError: its own words, then the engine's.
    const QString engine = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QString();
    // For example, the context "Unable to fetch row" and the engine text "no such table: T" give
    // "Unable to fetch row: no such table: T". Empty engine text gives the context alone, and
    // engine text that already contains the context stands as it is. The code is the SQLite result
    // code as decimal text.
    QString text = engine;
    if (text.isEmpty())
        text = context;
    else if (!text.contains(context))
        text = context + QStringLiteral(": ") + engine;
    return DbError{QString::number(code), text};
}

std::optional<DbError> SqliteCursor::exec(const QVariantList& values)
{
    // Every run fails with the stored prepare or detach error before the statement is touched.
    if (m_prepareError)
        return m_prepareError;
    m_pending = m_onRow = false;
    m_atEnd = true;
    // The reset ends an earlier run left on a row. Old bindings stay until they are overwritten,
    // which is why Statement checks the number of values.
    sqlite3_reset(m_stmt);
    // The QStrings bound with SQLITE_STATIC are read from the elements of this member, which keeps
    // them alive until the next exec.
    m_bound = values;
    // Texts are bound as UTF-8, the database's own encoding, written here into one
    // buffer kept from run to run: the engine neither converts nor copies them.
    qsizetype room = 0;
    // Room is three bytes per UTF-16 unit of each string, the most toUtf8 can write. For example,
    // strings of 4 and 10 units need 42 bytes. The buffer only grows here.
    for (const QVariant& value : values)
        if (value.typeId() == QMetaType::QString)
            room += 3 * static_cast<const QString*>(value.constData())->size();
    if (m_utf8.size() < room)
        m_utf8.resize(room);
    char* utf8 = m_utf8.data();
    int result = SQLITE_OK;
    for (int i = 0; i < int(m_bound.size()) && result == SQLITE_OK; ++i) {
        const QVariant& value = m_bound.at(i);
        const int n = i + 1;
        if (bindsAsNull(value)) {
            result = sqlite3_bind_null(m_stmt, n);
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::QString: {
            // The text lives in m_utf8 or m_bound until the next run binds again.
            const QString* text = static_cast<const QString*>(value.constData());
            qsizetype size = 0;
            if (toUtf8(*text, utf8, &size)) {
                // utf8 moves past each text so the next string is written after it; earlier texts
                // stay in place for the engine, which reads them without copying.
                result = sqlite3_bind_text(m_stmt, n, utf8, int(size), SQLITE_STATIC);
                utf8 += size;
            } else {
                // Text with surrogates is bound straight from the UTF-16 of the QString held in
                // m_bound, again without a copy.
                result = sqlite3_bind_text16(m_stmt, n, text->utf16(), int(text->size() * sizeof(char16_t)),
                                             SQLITE_STATIC);
            }
            break;
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            // A Bool binds as 0 or 1.
            result = sqlite3_bind_int(m_stmt, n, value.toInt());
            break;
        case QMetaType::Double:
            result = sqlite3_bind_double(m_stmt, n, value.toDouble());
            break;
        // UInt goes through 64 bits, since values above INT_MAX do not fit sqlite3_bind_int.
        case QMetaType::UInt:
        case QMetaType::LongLong:
            result = sqlite3_bind_int64(m_stmt, n, value.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
            result = sqlite3_bind_blob(m_stmt, n, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
            break;
        }
        case QMetaType::QDateTime: {
            // Temporary texts are bound with SQLITE_TRANSIENT, so the engine copies them before
            // they go out of scope.
            const QString text = value.toDateTime().toString(Qt::ISODateWithMs);
            result = sqlite3_bind_text16(m_stmt, n, text.utf16(), int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QTime: {
            const QString text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            result = sqlite3_bind_text16(m_stmt, n, text.utf16(), int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type binds as the text from its QVariant::toString().
            const QString text = value.toString();
            result = sqlite3_bind_text16(m_stmt, n, text.utf16(), int(text.size() * sizeof(char16_t)),
                                         SQLITE_TRANSIENT);
            break;
        }
        }
    }
    // The first failed bind stops the loop and is returned; the values after it stay unbound.
    if (result != SQLITE_OK)
        return error(QStringLiteral("Unable to bind parameters"), result);

    // This step reaches the first row, or the end for a statement with none, so a failing write
    // reports its error from exec itself.
    result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) {
        m_pending = true;
        m_atEnd = false;
    } else if (result != SQLITE_DONE) {
        const DbError failure = error(QStringLiteral("Unable to fetch row"), result);
        // The statement is reset after a failure so that the next exec starts from the beginning.
        sqlite3_reset(m_stmt);
        return failure;
    } else {
        sqlite3_reset(m_stmt);
    }
    // Columns are described on the first run that gets this far, and the names are kept for later
    // runs.
    if (m_names.isEmpty())
        describeColumns();
    return std::nullopt;
}

bool SqliteCursor::next(std::optional<DbError>* failure)
{
    // The row that exec already stepped onto is handed out without another step.
    if (m_pending) {
        m_pending = false;
        m_onRow = true;
        return true;
    }
    m_onRow = false;
    // After the end, or after an exec that found no row, no further step is taken.
    if (m_atEnd)
        return false;
    const int result = sqlite3_step(m_stmt);
    if (result == SQLITE_ROW) {
        m_onRow = true;
        return true;
    }
    m_atEnd = true;
    // The error is stored only when the caller gave a place for it; the statement is reset either
    // way.
    if (result != SQLITE_DONE && failure)
        *failure = error(QStringLiteral("Unable to fetch row"), result);
    sqlite3_reset(m_stmt);
    return false;
}

void SqliteCursor::finish()
{
    m_pending = m_onRow = false;
    m_atEnd = true;
    // m_stmt is null after a failed prepare or a detach.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

void SqliteCursor::describeColumns()
{
    m_columnCount = sqlite3_column_count(m_stmt);
    m_names.reserve(m_columnCount);
    for (int i = 0; i < m_columnCount; ++i) {
        QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        // Double quotes are removed, so a column written as "Name" reads as Name.
        name.remove(QLatin1Char('"'));
        const QString lower = name.toLower();
        // Only the first column of a repeated name is indexed. For example, with columns ID then
        // id, both "id" and "ID" map to 0.
        if (!m_index.contains(lower)) {
            m_index.insert(lower, i);
            // The name as written finds the column without being lowered first.
            if (name != lower)
                m_index.insert(name, i);
        }
        m_names << name;
    }
}

int SqliteCursor::columnIndex(const QString& name) const
{
    // The exact spelling is tried first, which avoids lowering names given as written; any other
    // spelling is lowered and looked up.
    if (const auto found = m_index.constFind(name); found != m_index.cend())
        return *found;
    return m_index.value(name.toLower(), -1);
}

QString SqliteCursor::columnName(int index) const
{
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

QMetaType SqliteCursor::columnType(int index) const
{
    if (!m_stmt || index < 0 || index >= m_columnCount)
        return QMetaType();
    // A declared type wins; only a column without one, such as an expression, falls back to the
    // storage of the current or pending row.
    if (const char* declared = sqlite3_column_decltype(m_stmt, index))
        return declaredType(QString::fromUtf8(declared));
    // With no row there is no stored value to inspect, so the type is unknown.
    if (!m_onRow && !m_pending)
        return QMetaType();
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT:
        return QMetaType(QMetaType::Double);
    case SQLITE_BLOB:
        return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT:
        return QMetaType(QMetaType::QString);
    default:
        return QMetaType();
    }
}

QVariant SqliteCursor::value(int index) const
{
    if (!m_onRow || index < 0 || index >= m_columnCount)
        return QVariant();
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_NULL:
        // Null gives a null QVariant typed as QString rather than an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_stmt, index)));
    }
    default:
        // Text, and any storage not listed above, is read through text() as UTF-8.
        return QVariant(text(index));
    }
}

QString SqliteCursor::text(int index) const
{
    if (!m_onRow || index < 0 || index >= m_columnCount)
        return QString();
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index));
    }
    default:
        // Numbers and blobs become text through their QVariant; for example, the integer 42 reads
        // as "42".
        return value(index).toString();
    }
}

bool SqliteCursor::isNull(int index) const
{
    // Off a row or out of range, the answer is true, while isText gives false in the same case.
    return !m_onRow || index < 0 || index >= m_columnCount ||
           sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

bool SqliteCursor::isText(int index) const
{
    return m_onRow && index >= 0 && index < m_columnCount &&
           sqlite3_column_type(m_stmt, index) == SQLITE_TEXT;
}

SqliteCursor::Storage SqliteCursor::storage(int index) const
{
    if (!m_onRow || index < 0 || index >= m_columnCount)
        return Storage::Null;
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return Storage::Null;
    case SQLITE_INTEGER:
        return Storage::Integer;
    case SQLITE_TEXT:
        return Storage::Text;
    default:
        return Storage::Other;
    }
}

qint64 SqliteCursor::integer(int index) const
{
    // Off a row or out of range gives 0; the engine converts other storages to an integer.
    return m_onRow && index >= 0 && index < m_columnCount ? sqlite3_column_int64(m_stmt, index) : 0;
}

QByteArrayView SqliteCursor::utf8(int index) const
{
    if (!m_onRow || index < 0 || index >= m_columnCount)
        return {};
    // sqlite3_column_text converts a non-text cell to text. The view lasts only until the next
    // step or reset.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    return QByteArrayView(text, sqlite3_column_bytes(m_stmt, index));
}

int SqliteCursor::changes() const
{
    // sqlite3_changes counts the rows of the connection's most recent write, not of this statement
    // alone; a detached cursor gives 0.
    return m_handle ? sqlite3_changes(m_handle) : 0;
}

} // namespace vespo
