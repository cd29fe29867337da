#pragma once

#include <QString>

namespace vespo {

class Dialogs;

// The windows opened on a program folder that holds no installation (the first
// start of an installed program, in ~/.local/share/vespo): the user is asked, then
// the folder is laid out as "vespo init" does, from the files in share/vespo/.
class FirstStart
{
  public:
    enum class Result
    {
        Ready,    // an installation was there, or has been made
        Declined, // the user did not want one: the program ends
        Failed    // it could not be made: the message has been shown
    };

    static Result prepare(const QString& home, Dialogs& dialogs);
    static QString question(const QString& home);
};

} // namespace vespo
