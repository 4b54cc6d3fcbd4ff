#pragma once
// The last line of defence around callbacks that the event loop runs (timer timeouts, network
// answers): whatever a callback throws is caught there, written as one console line
// "[callback] <where>: <what>" and handed to the installed failure sink, and the process goes on.
// Nothing may throw through Qt's event loop.
#include <QString>
#include <functional>

namespace vl {

// Where a caught failure goes after it is logged: `where` names the callback ("timer",
// "api ClassroomMe"), `what` is the exception's text. Called on the application's main thread
// (queued there when the failure happened on another thread).
using CallbackFailureSink = std::function<void(const QString& where, const QString& what)>;

// Installs the process's sink (an empty function removes it). Thread-safe.
void setCallbackFailureSink(CallbackFailureSink sink);

// The console line for a failure: one line (control characters and line breaks become spaces),
// the text cut to a bounded length; "unknown exception" when the text is empty.
QString callbackFailureLine(const QString& where, const QString& what);

// Runs `callback`; a std::exception or anything else it throws is logged and reported (above)
// instead of leaving this call. True when the callback returned normally.
bool guarded(const QString& where, const std::function<void()>& callback);

} // namespace vl
