#pragma once

#include <QSet>
#include <QString>

namespace vespo {

enum class RequestState
{
    ToAnswer,
    Answered,
    Closed
};

// What the user chose in the shell during a run: the request list shown, its row
// limit, the financial operator filter and the marked requests. Held by the
// workspace and handed to the screens and services that read or change it.
struct SessionState
{
    RequestState current = RequestState::ToAnswer;
    int rowLimit = shortLimit;
    QString operatorCode; // financial operator filter, empty for all
    QString operatorName;
    QSet<QString> marked; // codes of the requests marked in the list

    static constexpr int shortLimit = 200;
    static constexpr int fullLimit = 9999999;
};

} // namespace vespo
