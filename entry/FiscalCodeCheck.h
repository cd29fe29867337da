#pragma once

#include <QString>

namespace vespo {

// The check character of an Italian fiscal code (codice fiscale) of a natural
// person. Only the 16th character is verified: letters standing for digits
// (omocodia) pass when the check character is right; an 11-digit number never does.
class FiscalCodeCheck
{
  public:
    // 0 when the 16th character is the right one; otherwise the character code
    // of the right check character.
    static int check(const QString& text);

    // The check character of the first fifteen characters.
    static QChar checkCharacter(const QString& text);
};

} // namespace vespo
