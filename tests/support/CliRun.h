#pragma once

#include <QTextStream>

#include "Cli.h"

namespace vespo::test {

struct CliOutput
{
    int code = -1;
    QString out;
    QString err;
};

// Runs a headless command in this process on the program folder home.
inline CliOutput runCli(const QString& home, const QStringList& arguments)
{
    CliOutput o;
    QTextStream out(&o.out);
    QTextStream err(&o.err);
    o.code = Cli::run(QStringList{QStringLiteral("--home"), home} + arguments, QStringLiteral("/nonexistent"),
                      out, err);
    out.flush();
    err.flush();
    return o;
}

} // namespace vespo::test
