#pragma once

#include <QString>

namespace vespo {

enum class RequestState
{
    ToAnswer,
    Answered,
    Closed
};

// What the user chose in the shell during a run: the request list shown, its row
// limit, the financial operator filter and whether the list's marks choose the
// requests of a negative run. Held by the workspace and handed to the screens and
// services that read or change it. The marks themselves live in the list's rows.
struct SessionState
{
    RequestState current = RequestState::ToAnswer;
    int rowLimit = shortLimit;
    QString operatorCode; // financial operator filter, empty for all
    QString operatorName;
    // On: a negative run takes the rows marked "RN", selected or not; off: the selected rows.
    bool marksActive = false;

    static constexpr int shortLimit = 200;
    static constexpr int fullLimit = 9999999;
};

} // namespace vespo
