#pragma once
// A service that a class cannot work without: given, or the construction fails loudly. Nothing
// falls back to the real clock, timers or randomness behind a caller's back.
#include <stdexcept>
#include <string>

namespace vl {

// `*value`; throws std::invalid_argument "<who> needs <what>" when `value` is null.
template <class T>
T& required(T* value, const char* who, const char* what) {
    if (!value) throw std::invalid_argument(std::string(who) + " needs " + what);
    return *value;
}

} // namespace vl
