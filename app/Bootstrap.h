#pragma once

#include "Startup.h"

namespace vespo {

// Wires the start-up steps that other subsystems carry out.
class Bootstrap
{
  public:
    static Startup::Hooks hooks(Dialogs& dialogs);
};

} // namespace vespo
