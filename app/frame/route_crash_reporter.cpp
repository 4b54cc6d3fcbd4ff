/*
 * Formats and records failures that happen while a screen is being built. crashLogLine flattens
 * and bounds the error and hides join tokens through crashLogPath. RouteCrashReporter logs every
 * report but changes its crashed state only once per path, and follow clears that state when the
 * router moves to a different path. guard wraps a model build so that anything it throws becomes a
 * report.
 */
#include "app/frame/route_crash_reporter.h"

#include "app/frame/route_table.h"

#include <exception>

namespace vl::frame {

namespace {

constexpr qsizetype kMaxErrorChars = 500;

// Collapses each run of spaces and control characters into one space and drops such runs at both
// ends. A leading run is skipped because out is still empty, and a trailing run sets space with
// nothing after it. For example, "a\n  b\r\n" becomes "a b".
QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        const bool control = c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                             c == QChar::ParagraphSeparator;
        if (control || c == u' ') {
            space = !out.isEmpty();
            continue;
        }
        if (space) out.append(u' ');
        space = false;
        out.append(c);
    }
    return out;
}

} // namespace

QString crashLogPath(const QString& address) {
    const QString path = pathOf(address);
    // The size() > 3 test leaves a bare "/j/" as it is; any longer path under it has its token
    // replaced.
    if (path.startsWith(QLatin1String("/j/")) && path.size() > 3) return QStringLiteral("/j/…");
    return path;
}

QString crashLogLine(const QString& address, const QString& error) {
    QString text = oneLine(error);
    // The cut happens after flattening. A 5000-character error becomes 500 characters plus "…".
    if (text.size() > kMaxErrorChars) text = text.left(kMaxErrorChars) + u'…';
    if (text.isEmpty()) text = QStringLiteral("the screen could not be created");
    return QStringLiteral("[route-crash] %1: %2").arg(crashLogPath(address), text);
}

RouteCrashReporter::RouteCrashReporter(QObject* parent) : QObject(parent) {}

void RouteCrashReporter::report(const QString& address, const QString& error) {
    qCritical().noquote() << crashLogLine(address, error);
    const QString path = pathOf(address);
    // Further reports for the same path, whatever the query, are still logged but emit no change.
    if (crashed_ && path_ == path) return;
    crashed_ = true;
    path_ = path;
    emit crashedChanged();
}

void RouteCrashReporter::follow(const QString& address) {
    if (!crashed_ || pathOf(address) == path_) return;
    crashed_ = false;
    path_.clear();
    emit crashedChanged();
}

bool RouteCrashReporter::guard(const QString& address, const std::function<void()>& build) {
    try {
        build();
        return true;
    } catch (const std::exception& e) {
        report(address, QString::fromUtf8(e.what()));
    } catch (...) {
        report(address, QStringLiteral("unknown exception"));
    }
    return false;
}

} // namespace vl::frame
