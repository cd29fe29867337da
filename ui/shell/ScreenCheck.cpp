#include "ScreenCheck.h"

#include <QProcess>
#include <QStringList>

namespace vespo {

QString ScreenCheck::question()
{
    return QStringLiteral(
        "Il programma è ottimizzato per una risoluzione dello schermo\r"
        "                    di 1024 per 768 Pixel, o superiore.\r"
        "Si vuole aumentare la risoluzione dello schermo?\r"
        "Rispondere SI per andare alla IMPOSTAZIONE DELLO SCHERMO e uscire dal programma: ");
}

bool ScreenCheck::openDisplaySettings()
{
    // The display settings of the common Linux desktops, tried in turn.
    const QList<QStringList> tools{{QStringLiteral("gnome-control-center"), QStringLiteral("display")},
                                   {QStringLiteral("systemsettings"), QStringLiteral("kcm_kscreen")},
                                   {QStringLiteral("xfce4-display-settings")},
                                   {QStringLiteral("lxrandr")},
                                   {QStringLiteral("arandr")}};
    for (const QStringList& tool : tools)
        if (QProcess::startDetached(tool.first(), tool.mid(1)))
            return true;
    return false;
}

} // namespace vespo
