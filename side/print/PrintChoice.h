#pragma once

#include <optional>

#include <QString>

#include "SessionState.h"

namespace vespo {

// What the print screen's boxes ask for: the detail of every selected request
// (ElencoSEL), or the summary list of one state (ElencoDE, ElencoGE, ElencoDIA),
// or, with nothing ticked, the detail of the current request.
struct PrintChoice
{
    bool allSelected = false; // ElencoSEL
    bool toAnswer = false;    // ElencoDE
    bool answered = false;    // ElencoGE
    bool closed = false;      // ElencoDIA

    // A list box and the selected requests together cannot be printed.
    bool conflicting() const { return allSelected && (toAnswer || answered || closed); }
    // The list to print: the diagnosed list wins over the answered one, which wins over
    // the one to answer; none when no list box is ticked.
    std::optional<RequestState> list() const;

    static QString conflictMessage()
    {
        return QStringLiteral("Selezionare la stampa dettagliata di tutte le indigini selezionate OPPURE la "
                              "lista sintetica");
    }
    static QString title() { return QStringLiteral("Stampa Indagini"); }
};

} // namespace vespo
