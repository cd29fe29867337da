/*
 * Prepares the shared data folder and writes the hand-off file. The folder is BRENVALE under the
 * PUBLIC path passed in. prepare creates it, copies any old BRENVALE tree found under PROGRAMDATA
 * into it, and then writes FSYSCOM.DLL in its VESPOV2 subfolder, or in settings.home when PUBLIC
 * is empty. The file has four CRLF-ended lines: connection string, rfq7, home and attachments
 * folder. Each line is encoded with encode1252 and shifted byte by byte by scramble; unscramble
 * undoes this for the same line index.
 */
#include "SharedDataFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "Platform.h"
#include "TextFile.h"

namespace vespo {

namespace {

// The shift of each of the four lines: character i (from 1) moves by i plus this.
constexpr int lineShift[4] = {3, 5, 7, 11};

const QString subfolder = QStringLiteral("VESPOV2");
const QString fileName = QStringLiteral("FSYSCOM.DLL");

// Copies every file, hidden ones included, through all subfolders, keeping each path relative to
// from. It carries on after a failed file and returns false if any file failed.
bool copyTree(const QString& from, const QString& to)
{
    bool ok = true;
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(target);
        // The copy is written before && ok, so it still runs after an earlier failure.
        ok = QFile::copy(source, target) && ok;
    }
    return ok;
}

} // namespace

SharedDataFolder::SharedDataFolder(QString publicFolder, QString programData)
    : m_public(std::move(publicFolder)), m_programData(std::move(programData))
{
}

SharedDataFolder SharedDataFolder::fromEnvironment()
{
    return SharedDataFolder(qEnvironmentVariable("PUBLIC"), qEnvironmentVariable("PROGRAMDATA"));
}

QString SharedDataFolder::folder() const
{
    return m_public.isEmpty() ? QString() : QDir(m_public).filePath(QStringLiteral("BRENVALE"));
}

QString SharedDataFolder::handOffFile(const RunSettings& settings) const
{
    // With PUBLIC set as P, the result is P\BRENVALE\VESPOV2\FSYSCOM.DLL.
    const QString base = folder().isEmpty() ? settings.home : QDir(folder()).filePath(subfolder);
    return QDir(base).filePath(fileName);
}

QByteArray SharedDataFolder::scramble(const QString& line, int lineIndex)
{
    QByteArray bytes = TextFile::encode1252(line);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((uchar(bytes[i]) + int(i) + 1 + lineShift[lineIndex]) & 0xFF);
    return bytes;
}

QString SharedDataFolder::unscramble(const QByteArray& line, int lineIndex)
{
    QByteArray bytes = line;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((uchar(bytes[i]) - int(i) - 1 - lineShift[lineIndex]) & 0xFF);
    return TextFile::decode(bytes);
}

QString SharedDataFolder::prepare(const RunSettings& settings) const
{
    // Migration happens only when PUBLIC is set, and the old tree is copied again at every start,
    // overwriting files of the same name.
    if (!folder().isEmpty()) {
        if (!QDir().mkpath(folder()))
            return QStringLiteral("Err FAI: impossibile creare la cartella ") + folder();
        const QString old =
            m_programData.isEmpty() ? QString() : QDir(m_programData).filePath(QStringLiteral("BRENVALE"));
        if (!old.isEmpty() && QFileInfo(old).isDir() && !copyTree(old, folder()))
            return QStringLiteral("Err FAI: copia non riuscita da ") + old;
    }
    const QString path = handOffFile(settings);
    // A folder that cannot be made shows up as the open error below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The position of each line fixes its shift and must match what the readers of the file
    // expect.
    const QString lines[4] = {settings.connectionString, settings.config.rfq7, settings.home,
                              settings.attachmentsFolder};
    // A shifted code wraps round the code page; one that lands on a line end
    // would split its line for every reader, so such a file is not written.
    QByteArray content;
    for (int i = 0; i < 4; ++i) {
        const QByteArray line = scramble(lines[i], i);
        if (line.contains('\r') || line.contains('\n'))
            return QStringLiteral("Err FAI: la riga %1 del file ").arg(i + 1) +
                   QDir::toNativeSeparators(path) + QStringLiteral(" non si può rappresentare");
        content += line + "\r\n";
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Err FAI: ") + file.errorString();
    file.write(content);
    // The file holds a connection string: only its owner may read it.
    Platform::native().restrictToOwner(file);
    if (!file.commit())
        return QStringLiteral("Err FAI: ") + file.errorString();
    return {};
}

} // namespace vespo
