#pragma once

#include <memory>
#include <vector>

#include "Command.h"

namespace vespo {

// Every headless command, in the order the help lists them. A new command is one
// more file in this folder and one more line in CommandList.cpp.
class CommandList
{
  public:
    static const std::vector<std::unique_ptr<Command>>& all();
    // Null for a name no command has.
    static const Command* find(const QString& name);
};

} // namespace vespo
