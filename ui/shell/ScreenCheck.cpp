#include "ScreenCheck.h"

namespace vespo {

// Builds the question shown when the screen is smaller than the layout needs. Its lines end in
// "\r", which QtDialogs turns into newlines before showing it.
QString ScreenCheck::question()
{
    return QStringLiteral(
        "Il programma è ottimizzato per una risoluzione dello schermo\r"
        "                    di 1024 per 768 Pixel, o superiore.\r"
        "Si vuole aumentare la risoluzione dello schermo?\r"
        "Rispondere SI per andare alla IMPOSTAZIONE DELLO SCHERMO e uscire dal programma: ");
}

} // namespace vespo
