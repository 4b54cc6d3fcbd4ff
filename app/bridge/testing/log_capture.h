#pragma once
// Collects the Qt log lines written while it lives (for tests that check what is, or is not, logged).
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vl::bridge::testing {

class LogCapture {
public:
    LogCapture() {
        active() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    QString text() const { return lines_.join(QLatin1Char('\n')); }

private:
    static LogCapture*& active() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (active()) active()->lines_.append(message);
    }

    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace vl::bridge::testing
