#pragma once
// One problem found in a content file, at the place it was written.
#include <string>

#include <engine/core/Value.h>

namespace sl {

struct ContentError {
    SourceLocation location;
    std::string message;  // says what was expected there

    // "file:line:column: message"
    std::string ToString() const {
        std::string where = location.ToString();
        return where.empty() ? message : where + ": " + message;
    }
};

}  // namespace sl
