#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vespo {

class Database;

// Writes the request and answer tables and the settings store to a ".V2D" backup
// file, table by table in the fixed order, one line per row. The file is written
// beside its final name and renamed into place only when complete. It is in
// Windows-1252 unless a value holds a character the code page lacks: then the whole
// file is written again in UTF-8 with a byte-order mark.
class ArchiveBackup
{
  public:
    struct Result
    {
        std::optional<QString> error;       // why nothing was written
        QList<QPair<QString, qint64>> rows; // rows written per table, in file order
        bool unicode = false;               // written in UTF-8
    };
    // Rows written so far and the rows of all tables.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    explicit ArchiveBackup(const Database& db) : m_db(db) {}

    Result write(const QString& path, const Progress& progress = {}) const;

    // The tables of a backup, in file order: the eight request tables, then TAB_EXTRA.
    static QStringList tables();
    // "SAVE_INDAGINI_yyyymmdd.V2D", the name the save dialog proposes.
    static QString defaultName(const QDate& today);
    // "BFRR_yyyymmdd.V2D", the safety backup a restore writes first in the program folder.
    static QString safetyName(const QDate& today);
    static QString dialogTitle() { return QStringLiteral("CREA ARCHIVIO DI BACKUP"); }

  private:
    enum class Pass
    {
        Done,
        NeedsUnicode,
        Failed
    };
    Pass writePass(const QString& path, bool unicode, const QList<qint64>& counts, const Progress& progress,
                   Result& result) const;

    const Database& m_db;
};

} // namespace vespo
