#pragma once
// One toast shown, at most one waiting.
//
// A toast is "must-show" when it is a warning (kind warn, or the warning icon), carries an action
// button, or is flagged `must` (an opened quiz, for instance). The rules:
//  - a must-show toast replaces the current one at once;
//  - a plain toast arriving while a must-show one is shown waits (only the newest waiting one is
//    kept; a plain toast never pushes out a waiting must-show one) and shows after it;
//  - a plain toast arriving while a plain one is shown replaces it at once: plain toasts carry no
//    promise to stay, and the newest plain news is the one worth reading;
//  - update() of the current toast changes it in place and restarts its lifetime, the waiting one
//    still shows next; clear() (or dismiss, or the action button) of the current one shows the
//    waiting one at once.
// Lifetimes: the toast's own duration when given, else 8 s with an action, 6 s for long notices,
// 3.2 s otherwise. The waiting toast's lifetime starts when it is shown.
#include "common/timer.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

namespace vl::ui {

class ToastQueue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString kind READ kindName NOTIFY currentChanged)
    Q_PROPERTY(QString text READ text NOTIFY currentChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY currentChanged)
    Q_PROPERTY(int waitingId READ waitingId NOTIFY waitingChanged)

public:
    enum class Kind { Info, Success, Warn, Error };
    Q_ENUM(Kind)

    static constexpr int kDefaultMs = 3200;
    static constexpr int kActionMs = 8000;
    static constexpr int kLongMs = 6000;
    static constexpr const char* kWarningIcon = "triangle-alert";

    struct Toast {
        Kind kind = Kind::Info;
        QString text;
        QString icon;         // icon name; empty means the kind's icon
        QString action;       // what the action button stands for, reported by actionTriggered()
        QString actionLabel;  // the button's text; a toast has an action button when this is set
        bool must = false;    // must-show even though plain (an opened quiz)
        bool longNotice = false;
        int durationMs = 0;   // its own lifetime; 0 for the default of its kind
        bool keepOnAction = false;  // the action button leaves the toast for its owner to update
        std::function<void()> onAction;
    };

    // Lifetimes come from `timers` (QML-created queues use Qt timers).
    explicit ToastQueue(TimerFactory& timers, QObject* parent = nullptr);
    explicit ToastQueue(QObject* parent = nullptr);
    ~ToastQueue() override;

    // Shows or queues `toast` by the rules above; returns its id (> 0).
    int push(Toast toast);
    // Changes the toast with `id` (current or waiting); false when it is neither.
    bool update(int id, Toast toast);

    // QML forms. `kind` is "info", "success", "warn" or "error"; options: icon, action,
    // actionLabel, must, long, durationMs, keepOnAction.
    Q_INVOKABLE int show(const QString& kind, const QString& text,
                         const QVariantMap& options = QVariantMap());
    Q_INVOKABLE bool update(int id, const QString& kind, const QString& text,
                            const QVariantMap& options = QVariantMap());
    // Removes the toast with `id`; the waiting one shows when the current one is cleared.
    Q_INVOKABLE bool clear(int id);
    // The close button: clears the current toast.
    Q_INVOKABLE void dismiss();
    // Drops both toasts.
    Q_INVOKABLE void clearAll();
    // The action button of the current toast: clears it (unless keepOnAction), then runs its
    // callback and emits actionTriggered().
    Q_INVOKABLE void triggerAction();

    static bool isMustShow(const Toast& toast);
    static int lifetimeMs(const Toast& toast);
    static QString kindName(Kind kind);
    static Kind kindFromName(const QString& name);

    bool shown() const { return current_.has_value(); }
    int currentId() const { return current_ ? current_->id : 0; }
    QString kindName() const { return current_ ? kindName(current_->toast.kind) : QString(); }
    QString text() const { return current_ ? current_->toast.text : QString(); }
    QString icon() const;
    QString actionLabel() const { return current_ ? current_->toast.actionLabel : QString(); }
    bool hasAction() const { return current_ && !current_->toast.actionLabel.isEmpty(); }
    int waitingId() const { return waiting_ ? waiting_->id : 0; }
    // The current toast as pushed, if any.
    const Toast* current() const { return current_ ? &current_->toast : nullptr; }

signals:
    void currentChanged();
    void waitingChanged();
    void actionTriggered(int id, const QString& action);

private:
    struct Entry {
        int id = 0;
        Toast toast;
    };
    static Toast fromQml(const QString& kind, const QString& text, const QVariantMap& options);
    void showNow(Entry entry);
    void showWaiting();
    void setWaiting(std::optional<Entry> entry);

    std::unique_ptr<Timer> timer_;
    std::optional<Entry> current_;
    std::optional<Entry> waiting_;
    int nextId_ = 1;
};

} // namespace vl::ui
