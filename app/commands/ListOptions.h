#pragma once

#include <optional>

#include "OptionParser.h"
#include "SessionState.h"

namespace vespo {

// The options that choose a request list (--stato, --tutte, --operatore), shared
// by the commands that work on the rows of a list.
class ListOptions
{
  public:
    static QString synopsis() { return QStringLiteral("[--stato S] [--tutte] [--operatore CF]"); }
    static QList<OptionParser::Option> options();
    // The state a list is named by on the command line (da-rispondere, risposte, chiuse).
    static std::optional<RequestState> stateNamed(const QString& text);
    // The list the options name; empty, with the message in *error, for an unknown state.
    static std::optional<SessionState> state(const OptionParser& options, QString* error);
};

} // namespace vespo
