#pragma once

#include <optional>

#include "DbError.h"

namespace vespo {

// What a read from an answer table gives: the value read, or the database's error
// (the value is then empty).
template <typename T> struct Fetched
{
    T value{};
    std::optional<DbError> error;

    bool ok() const { return !error; }
};

} // namespace vespo
