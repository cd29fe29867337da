#pragma once

#include <memory>

#include <QDate>
#include <QTemporaryDir>

#include "Database.h"
#include "Schema.h"

namespace vespo::test {

// A temporary program folder: configuration, database and currency file, laid
// out fresh by the installer or shaped as an earlier version left them.
class TestHome
{
public:
    TestHome();

    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const;

    // A new installation, as "vespo init" makes it.
    bool install();
    // Configuration and currency file of a local installation, with a database
    // holding the tables and columns of an earlier version and no settings.
    bool installOld(SchemaStage stage);

    void writeConfig(const QString& opzioni); // the body of [opzioni]
    void writeFile(const QString& relative, const QByteArray& content);

    std::unique_ptr<Database> open() const;

    static QDate today() { return QDate(2026, 3, 7); }

private:
    QTemporaryDir m_dir;
};

} // namespace vespo::test
