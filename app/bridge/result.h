#pragma once
// The outcome of a bridge call: a value, or the error text of the shell command that failed.
// Replies always arrive later on the UI thread, never inside the call that asked.
#include <QString>
#include <functional>
#include <utility>

namespace vl::bridge {

// The value of calls that answer nothing.
struct Empty {};

template <class T>
struct Result {
    T value{};
    QString error;  // null when the call succeeded; the shell's error text otherwise
    bool ok() const { return error.isNull(); }

    static Result success(T v = T{}) { return Result{std::move(v), QString()}; }
    static Result failure(const QString& text) {
        return Result{T{}, text.isNull() ? QStringLiteral("") : text};
    }
};

template <class T>
using Reply = std::function<void(const Result<T>&)>;

} // namespace vl::bridge
