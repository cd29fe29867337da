/*
 * Builds the single list of headless commands once, from the factory function that each command's
 * file provides, and finds commands by name.
 */
#include "CommandList.h"

namespace vespo {

// Each defined in the command's own file.
std::unique_ptr<Command> initCommand();
std::unique_ptr<Command> listCommand();
std::unique_ptr<Command> searchCommand();
std::unique_ptr<Command> codesCommand();
std::unique_ptr<Command> loadCommand();
std::unique_ptr<Command> respondCommand();
std::unique_ptr<Command> importTransactionsCommand();
std::unique_ptr<Command> respondNegativeCommand();
std::unique_ptr<Command> receiptsCommand();
std::unique_ptr<Command> backupCommand();
std::unique_ptr<Command> restoreCommand();
std::unique_ptr<Command> pecCommand();
std::unique_ptr<Command> printCommand();
std::unique_ptr<Command> crossCheckCommand();

const std::vector<std::unique_ptr<Command>>& CommandList::all()
{
    // A function-local static is built on the first call, with thread-safe initialization since
    // C++11, and is kept for the program's whole life. This keeps valid the pointers that find
    // returns and the references that callers hold. The push order is the order of the help and of
    // the manual page.
    static const std::vector<std::unique_ptr<Command>> commands = [] {
        std::vector<std::unique_ptr<Command>> list;
        list.push_back(initCommand());
        list.push_back(listCommand());
        list.push_back(searchCommand());
        list.push_back(codesCommand());
        list.push_back(loadCommand());
        list.push_back(respondCommand());
        list.push_back(importTransactionsCommand());
        list.push_back(respondNegativeCommand());
        list.push_back(receiptsCommand());
        list.push_back(backupCommand());
        list.push_back(restoreCommand());
        list.push_back(pecCommand());
        list.push_back(printCommand());
        list.push_back(crossCheckCommand());
        return list;
    }();
    return commands;
}

const Command* CommandList::find(const QString& name)
{
    // A linear search by exact, case-sensitive name; if two commands had the same name, the first
    // in the list would win.
    for (const auto& command : all())
        if (command->name() == name)
            return command.get();
    return nullptr;
}

} // namespace vespo
