// Writes the manual page vespo(1) to the file named, for the build.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include "ManualPage.h"

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray page = vespo::ManualPage::roff().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
        return 1;
    return 0;
}
