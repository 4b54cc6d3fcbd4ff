#pragma once
// A screen that failed while it was being drawn (its QML could not be created, or its model threw
// while it was built) is replaced by the crash screen with "Tải lại". The failure is written as one
// console line tagged "[route-crash]" with the route's path and the error. Navigating to another
// path leaves the crash behind, as a fresh screen is drawn there.
#include <QObject>
#include <QString>
#include <functional>

namespace vl::frame {

// The path of `address` as it may appear in a log: no query or fragment (search texts), and the
// token of a join-token intake path left out ("/j/…").
QString crashLogPath(const QString& address);

// The console line for a crash: "[route-crash] <path>: <error>", on one line (control characters
// become spaces) and with the error cut to a bounded length. An empty error (QML reports the
// details of a failed creation on its own) reads "the screen could not be created".
QString crashLogLine(const QString& address, const QString& error);

class RouteCrashReporter : public QObject {
    Q_OBJECT
    // The current route's screen failed: the window shows the crash screen.
    Q_PROPERTY(bool crashed READ crashed NOTIFY crashedChanged)
public:
    explicit RouteCrashReporter(QObject* parent = nullptr);

    bool crashed() const { return crashed_; }

    // The screen of `address` failed with `error`: logs it and shows the crash screen.
    Q_INVOKABLE void report(const QString& address, const QString& error);
    // The router now shows `address`: a crash of another path no longer shows.
    Q_INVOKABLE void follow(const QString& address);

    // Runs `build` (a screen's model being built) and reports whatever it throws as a crash of
    // `address`. True when it returned normally.
    bool guard(const QString& address, const std::function<void()>& build);

signals:
    void crashedChanged();

private:
    bool crashed_ = false;
    QString path_;  // the failed route's path, compared with the router's
};

} // namespace vl::frame
