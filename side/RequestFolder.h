#pragma once

#include <QString>
#include <QStringList>

#include "FileCommands.h"

namespace vespo {

// The attachments of one request: the files (not subfolders) of
// attachments folder + "INDAGINE_" + request code. There is no table of
// attachments; the folder's content is the list.
//
// A request code comes from a file received from outside: a code that could not
// be one file name (separators, "..", characters Windows refuses, control
// characters) has no folder, so no path built here ever leaves the attachments
// folder.
//
// In server mode the attachments folder is the server's V2ALLEGATI share: it is
// never created here, since a folder made on the local disk when the share is not
// mounted would hold attachments that no other workstation sees.
class RequestFolder
{
  public:
    enum class Root
    {
        Local, // created with the request folder when missing
        Share  // must exist: only the request folders inside it are created
    };

    enum class AddResult
    {
        Added,
        AlreadyPresent,
        Failed
    };

    RequestFolder(QString attachmentsFolder, const QString& code, const FileCommands& commands,
                  Root root = Root::Local);

    static bool isSafeCode(const QString& code);
    // A plain file name: no folder part, not "." or "..", no control characters.
    static bool isPlainName(const QString& name);
    // The attach-copy's target name: from the request code to the end of the name
    // when the code occurs after its first character, otherwise the whole name.
    static QString targetName(const QString& name, const QString& code);

    // Empty when the code is unsafe or no attachments folder is configured.
    QString path() const { return m_path; }
    bool usable() const { return !m_path.isEmpty(); }
    QString unusableReason() const;

    QStringList documents() const;
    bool hasDocuments() const { return !documents().isEmpty(); }
    // The full path of a listed document; empty for a name that is no plain file name.
    QString documentPath(const QString& name) const;

    // Attach-copy: files the source in the folder under the target name, replacing
    // a document of the same name; the folder is created on the first attach.
    // Returns the error description, empty on success.
    QString attach(const QString& sourcePath, const QString& name = {}) const;

    // "Aggiungi" of the attachment list: never replaces a document.
    AddResult add(const QString& sourcePath, QString* error) const;
    QString remove(const QString& name) const;

  private:
    // Empty when the request folder can be made inside the attachments folder.
    QString rootProblem() const;

    QString m_attachments;
    QString m_code;
    QString m_path;
    const FileCommands& m_commands;
    Root m_root;
};

} // namespace vespo
