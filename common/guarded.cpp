/*
 * Keeps exceptions from escaping callbacks. guarded runs the callback inside try and hands
 * anything caught to report. report writes one qCritical line, then passes the failure to the
 * installed sink. The sink sits in a function-local static guarded by a mutex, and currentSink
 * returns a copy taken under the lock, so the sink runs without the lock held. Off the
 * application's thread, delivery is queued to the application object, and the sink is read again
 * when the queued call runs.
 */
#include "common/guarded.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <mutex>

namespace vl {

namespace {

constexpr qsizetype kMaxWhatChars = 500;

std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

CallbackFailureSink& sinkSlot() {
    static CallbackFailureSink sink;
    return sink;
}

// Copying under the lock lets a running sink call setCallbackFailureSink without deadlocking.
CallbackFailureSink currentSink() {
    std::lock_guard lock(sinkMutex());
    return sinkSlot();
}

QString oneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    // simplified collapses runs of whitespace and trims the ends: "a\r\n\tb" becomes "a b".
    return out.simplified();
}

void report(const QString& where, const QString& what) {
    qCritical().noquote() << callbackFailureLine(where, what);
    const CallbackFailureSink sink = currentSink();
    if (!sink) return;
    QCoreApplication* app = QCoreApplication::instance();
    // With no application object, the sink runs at once on the calling thread.
    if (!app || QThread::currentThread() == app->thread()) {
        // A failing sink must not bring down the callback it reports.
        try {
            sink(where, what);
        } catch (...) {
            qCritical().noquote() << callbackFailureLine(QStringLiteral("callback failure sink"), QString());
        }
        return;
    }
    QMetaObject::invokeMethod(
        app,
        [where, what] {
            if (const CallbackFailureSink later = currentSink()) {
                try {
                    later(where, what);
                } catch (...) {
                    qCritical().noquote() << callbackFailureLine(QStringLiteral("callback failure sink"), QString());
                }
            }
        },
        Qt::QueuedConnection);
}

} // namespace

void setCallbackFailureSink(CallbackFailureSink sink) {
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

QString callbackFailureLine(const QString& where, const QString& what) {
    QString text = oneLine(what);
    // 600 characters become the first 500 plus an ellipsis, 501 characters in all.
    if (text.size() > kMaxWhatChars) text = text.left(kMaxWhatChars) + u'…';
    // Checked after simplifying, so a message made only of whitespace also becomes "unknown
    // exception".
    if (text.isEmpty()) text = QStringLiteral("unknown exception");
    return QStringLiteral("[callback] %1: %2").arg(oneLine(where), text);
}

bool guarded(const QString& where, const std::function<void()>& callback) {
    try {
        callback();
        return true;
    } catch (const std::exception& e) {
        report(where, QString::fromUtf8(e.what()));
    } catch (...) {
        report(where, QStringLiteral("unknown exception"));
    }
    return false;
}

} // namespace vl
