#pragma once

namespace vespo {

// Qt's own texts (file dialogs, standard buttons) in Italian, from the translations
// installed with Qt (Debian package qt6-translations-l10n).
class QtTranslations
{
  public:
    // Installs the Italian translations once per application; false when they are not installed.
    static bool installItalian();
};

} // namespace vespo
