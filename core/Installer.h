#pragma once

#include <QString>

namespace vespo {

// Lays out a new installation in a program folder: configuration in local mode,
// a database holding every table and column with the shipped code tables, the
// currency file, the attachments, report and help folders.
class Installer
{
public:
    enum class Result { Created, AlreadyInstalled, Failed };

    explicit Installer(QString home) : m_home(std::move(home)) {}

    Result install();
    const QString& error() const { return m_error; }

private:
    bool fail(const QString& text);
    bool writeFile(const QString& relativePath, const QByteArray& content);
    bool createDatabase(const QString& path);

    QString m_home;
    QString m_error;
};

} // namespace vespo
