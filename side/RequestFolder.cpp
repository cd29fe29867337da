/*
 * Gives access to the attachments folder of one request, "INDAGINE_" plus the request code under
 * the attachments folder, to list, attach, add and remove files through FileCommands. The
 * constructor builds the folder path only when an attachments folder is configured and the code is
 * usable as a folder name; otherwise the path stays empty. Every action first checks usable(), and
 * a file name from outside must pass isPlainName, so nothing is read or written outside the
 * request's folder. A shared root (not Root::Local) must already exist: only the request folder is
 * created under it, without parents.
 */
#include "RequestFolder.h"

#include <QDir>
#include <QFileInfo>

namespace vespo {

namespace {

bool hasForbiddenCharacter(const QString& text)
{
    // These characters are refused by Windows file names. Control characters and DEL are refused
    // too.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            return true;
    return false;
}

} // namespace

RequestFolder::RequestFolder(QString attachmentsFolder, const QString& code, const FileCommands& commands,
                             Root root)
    : m_attachments(std::move(attachmentsFolder)), m_code(code), m_commands(commands), m_root(root)
{
    if (!m_attachments.trimmed().isEmpty() && isSafeCode(code))
        m_path = QDir(m_attachments).filePath(QStringLiteral("INDAGINE_") + code) + QLatin1Char('/');
}

bool RequestFolder::isSafeCode(const QString& code)
{
    // "INDAGINE_" and the code must fit one file name (255 bytes on the usual file systems).
    return !code.isEmpty() && !hasForbiddenCharacter(code) && code.toUtf8().size() <= 240;
}

bool RequestFolder::isPlainName(const QString& name)
{
    // A plain name can only mean a file directly inside the folder: no "." or "..", no path
    // separator, no NUL and no control character.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0)) &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

QString RequestFolder::targetName(const QString& name, const QString& code)
{
    if (code.isEmpty())
        return name;
    const qsizetype at = name.indexOf(code);
    // Any text before the request code is cut, so with code "ABC12" the name "copia_ABC12_doc.pdf"
    // gives "ABC12_doc.pdf". A name that starts with the code, or does not contain it, stays as it
    // is.
    return at > 0 ? name.mid(at) : name;
}

QString RequestFolder::unusableReason() const
{
    if (m_attachments.trimmed().isEmpty())
        return QStringLiteral("cartella degli allegati non configurata");
    // Once an attachments folder is configured, the code is the only other reason the folder
    // cannot be used.
    return QStringLiteral("il codice indagine ") + m_code +
           QStringLiteral(" contiene caratteri non ammessi in un nome di cartella");
}

QString RequestFolder::rootProblem() const
{
    // A local root needs no check here. A shared root has to exist already, since makeFolder is
    // called without parents for it.
    if (m_root == Root::Local || QFileInfo(m_attachments).isDir())
        return {};
    return QStringLiteral("la cartella condivisa degli allegati ") + QDir::toNativeSeparators(m_attachments) +
           QStringLiteral(" non esiste o non è raggiungibile: verificare che la condivisione V2ALLEGATI "
                          "del server sia collegata");
}

QStringList RequestFolder::documents() const
{
    if (!usable())
        return {};
    // The list holds files only, including hidden and system files, skips symbolic links, and is
    // sorted by name without regard to case.
    return QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                                  QDir::Name | QDir::IgnoreCase);
}

QString RequestFolder::documentPath(const QString& name) const
{
    if (!usable() || !isPlainName(name))
        return {};
    return m_path + name;
}

QString RequestFolder::attach(const QString& sourcePath, const QString& name) const
{
    if (!usable())
        return unusableReason();
    // A multiple selection of the old dialog held the folder before a NUL.
    QString source = sourcePath;
    // Anything from the first NUL on is cut, leaving the folder part of such a selection.
    if (const qsizetype nul = source.indexOf(QChar(0)); nul >= 0)
        source.truncate(nul);
    const QString plain = (name.isEmpty() ? QFileInfo(source).fileName() : name).trimmed();
    // The stored name is the given name, or the source file name when none is given, trimmed and
    // then cut to start at the request code.
    const QString target = targetName(plain, m_code);
    if (!isPlainName(target))
        return QStringLiteral("nome di file non valido: ") + target;
    if (QString error = rootProblem(); !error.isEmpty())
        return error;
    // The folder is created only when the request has no documents yet.
    if (!hasDocuments())
        if (QString error = m_commands.makeFolder(m_path, m_root == Root::Local); !error.isEmpty())
            return error;
    // The copy replaces any file of the same name.
    return m_commands.copy(source, m_path + target);
}

// Unlike attach, the file keeps its own name and an existing file of that name is never
// overwritten: it gives AlreadyPresent without any copy.
RequestFolder::AddResult RequestFolder::add(const QString& sourcePath, QString* error) const
{
    const QString name = QFileInfo(sourcePath).fileName();
    QString problem;
    if (!usable())
        problem = unusableReason();
    else if (!isPlainName(name))
        problem = QStringLiteral("nome di file non valido: ") + name;
    else if (QFileInfo::exists(m_path + name))
        return AddResult::AlreadyPresent;
    else if (problem = rootProblem(); problem.isEmpty() && !hasDocuments())
        problem = m_commands.makeFolder(m_path, m_root == Root::Local);
    // The copy runs only when no earlier step reported a problem and no file of that name exists.
    if (problem.isEmpty() && !QFileInfo::exists(m_path + name))
        problem = m_commands.copy(sourcePath, m_path + name);
    if (error)
        *error = problem;
    return problem.isEmpty() ? AddResult::Added : AddResult::Failed;
}

QString RequestFolder::remove(const QString& name) const
{
    const QString path = documentPath(name);
    if (path.isEmpty())
        return usable() ? QStringLiteral("nome di file non valido: ") + name : unusableReason();
    // A file that is already gone counts as removed, so removing twice is no error.
    if (!QFileInfo(path).isFile())
        return {};
    return m_commands.remove(path);
}

} // namespace vespo
