#pragma once
// The behaviour of every confirmation dialog: the safe choice stands first and is the default,
// Escape means the safe choice unless the action is running, a second press while running is
// ignored, a failed action keeps the dialog open with its error line, success closes it.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace vl::ui {

class ConfirmDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString body READ body NOTIFY contentChanged)
    Q_PROPERTY(QString safeLabel READ safeLabel NOTIFY contentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY contentChanged)
    // Shown on the action button while the action runs; the action label when empty.
    Q_PROPERTY(QString busyLabel READ busyLabel NOTIFY contentChanged)
    Q_PROPERTY(bool danger READ danger NOTIFY contentChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    struct Content {
        QString title;
        QString body;
        QString safeLabel;
        QString actionLabel;
        QString busyLabel;
        bool danger = false;
    };
    // Called once per finished attempt: ok, or not ok with the sentence to show.
    using Completion = std::function<void(bool ok, const QString& error)>;
    // The confirmed action; it must eventually call the completion (later, or at once).
    using Action = std::function<void(Completion done)>;

    explicit ConfirmDialogModel(QObject* parent = nullptr);

    // Opens the dialog with `content`; `action` runs on the action button. Without an action the
    // dialog only emits actionRequested() and waits for finish(). Replaces any dialog shown before
    // (a completion of the earlier one is then ignored).
    void show(const Content& content, Action action = {});
    Q_INVOKABLE void show(const QString& title, const QString& body, const QString& safeLabel,
                          const QString& actionLabel, bool danger = false,
                          const QString& busyLabel = QString());

    // The safe button: closes with "safe" unless the action is running.
    Q_INVOKABLE void pressSafe();
    // The action button: starts the action once; ignored while it runs.
    Q_INVOKABLE void pressAction();
    // Escape: the same as the safe button.
    Q_INVOKABLE void pressEscape();
    // Ends the running attempt from QML (after actionRequested()).
    Q_INVOKABLE void finish(bool ok, const QString& error = QString());

    QString title() const { return content_.title; }
    QString body() const { return content_.body; }
    QString safeLabel() const { return content_.safeLabel; }
    QString actionLabel() const { return content_.actionLabel; }
    QString busyLabel() const { return content_.busyLabel; }
    bool danger() const { return content_.danger; }
    bool isOpen() const { return open_; }
    bool isRunning() const { return running_; }
    QString errorText() const { return errorText_; }

signals:
    void contentChanged();
    void openChanged();
    void runningChanged();
    void errorTextChanged();
    // The action button was pressed and an attempt started; answer with finish().
    void actionRequested();
    // The dialog closed: "safe" (safe button or Escape) or "action" (the action succeeded).
    void closed(const QString& outcome);

private:
    void complete(quint64 attempt, bool ok, const QString& error);
    void close(const QString& outcome);
    void setRunning(bool running);
    void setErrorText(const QString& text);

    Content content_;
    Action action_;
    bool open_ = false;
    bool running_ = false;
    QString errorText_;
    quint64 attempt_ = 0;  // bumped per attempt and per show, so stale completions are dropped
};

} // namespace vl::ui
