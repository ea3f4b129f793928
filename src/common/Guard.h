#pragma once

#include "ErrorReport.h"
#include "VbError.h"

#include <QString>
#include <exception>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>

// The one guard of the program: runs the body; an error escaping it is reported under the place and
// the fallback is given instead. Whatever the body changed before the error stays changed.
template <typename Result, typename Body> Result guarded(const QString& place, Result fallback, Body&& body) {
    try {
        return std::forward<Body>(body)();
    } catch (const VbError& error) {
        gfn_ShowErrorMessage(error, place);
    } catch (const std::bad_alloc&) {
        gfn_ShowErrorMessage(VbError::outOfMemory(), place);
    } catch (const std::exception&) {
        gfn_ShowErrorMessage(VbError::invalidCall(), place);
    }
    return fallback;
}

// For procedures without a result.
template <typename Body>
requires std::is_void_v<std::invoke_result_t<Body>>
void guarded(const QString& place, Body&& body) {
    guarded(place, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

// For an expected failure that the caller words itself (a file the user picked cannot be read):
// runs the body and gives the error it threw, or nothing. Any other error escapes to the guard.
template <typename Body> std::optional<VbError> failureOf(Body&& body) {
    try {
        std::forward<Body>(body)();
    } catch (const VbError& error) {
        return error;
    }
    return std::nullopt;
}
