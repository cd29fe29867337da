/*
 * Picks the list to print from the ticked boxes: closed first, then answered, then to answer.
 */
#include "PrintChoice.h"

namespace vespo {

std::optional<RequestState> PrintChoice::list() const
{
    if (closed)
        return RequestState::Closed;
    if (answered)
        return RequestState::Answered;
    if (toAnswer)
        return RequestState::ToAnswer;
    return std::nullopt;
}

} // namespace vespo
