#pragma once

#include <QSet>
#include <QString>

namespace vespo {

// Which requests have attachments: those whose folder "INDAGINE_" + code under the
// attachments folder holds at least one file. The request list marks them.
class AttachmentIndex
{
  public:
    explicit AttachmentIndex(QString attachmentsFolder) : m_folder(std::move(attachmentsFolder)) {}

    // Empty when no attachments folder is configured.
    QSet<QString> requestsWithDocuments() const;

  private:
    QString m_folder;
};

} // namespace vespo
