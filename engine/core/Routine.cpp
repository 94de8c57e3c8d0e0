/*
 * Logs the exception that ended a routine and marks its promise failed.
 */
#include <engine/core/Routine.h>

#include <exception>
#include <string>

#include <engine/core/Log.h>

namespace sl {

void Routine::promise_type::unhandled_exception() {
    failed = true;
    std::string what = "unknown exception";
    try {
        // Rethrows the exception being handled to learn its type.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    LogError("CORE: a routine stopped on an exception: " + what);
}

}  // namespace sl
