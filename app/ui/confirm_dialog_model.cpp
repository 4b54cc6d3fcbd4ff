/*
 * Drives a confirm dialog's state. show loads the content and the action, pressAction starts an
 * attempt and hands the action a completion, and complete either closes with "action" or keeps the
 * dialog open with the error. show, each press and close all increment attempt_, and every
 * completion carries the number it started with. A completion that arrives after a newer show,
 * press or close is therefore ignored.
 */
#include "app/ui/confirm_dialog_model.h"

#include <QPointer>

namespace vl::ui {

ConfirmDialogModel::ConfirmDialogModel(QObject* parent) : QObject(parent) {}

void ConfirmDialogModel::show(const Content& content, Action action) {
    ++attempt_;
    content_ = content;
    action_ = std::move(action);
    emit contentChanged();
    setRunning(false);
    setErrorText(QString());
    if (!open_) {
        open_ = true;
        emit openChanged();
    }
}

void ConfirmDialogModel::show(const QString& title, const QString& body, const QString& safeLabel,
                              const QString& actionLabel, bool danger, const QString& busyLabel) {
    show(Content{title, body, safeLabel, actionLabel, busyLabel, danger});
}

void ConfirmDialogModel::pressSafe() {
    if (!open_ || running_) return;
    close(QStringLiteral("safe"));
}

void ConfirmDialogModel::pressEscape() { pressSafe(); }

void ConfirmDialogModel::pressAction() {
    if (!open_ || running_) return;
    const quint64 attempt = ++attempt_;
    setErrorText(QString());
    setRunning(true);
    emit actionRequested();
    // The actionRequested handler may have shown another dialog, closed this one or already
    // finished the attempt, so the action runs only while this attempt is current and still
    // running.
    if (action_ && attempt == attempt_ && running_) {
        // QPointer makes a completion that arrives after the model is destroyed do nothing.
        QPointer<ConfirmDialogModel> self(this);
        Action action = action_;  // the action may show another dialog on this model
        action([self, attempt](bool ok, const QString& error) {
            if (self) self->complete(attempt, ok, error);
        });
    }
}

void ConfirmDialogModel::finish(bool ok, const QString& error) { complete(attempt_, ok, error); }

void ConfirmDialogModel::complete(quint64 attempt, bool ok, const QString& error) {
    if (!running_ || attempt != attempt_) return;
    setRunning(false);
    if (ok) {
        close(QStringLiteral("action"));
    } else {
        setErrorText(error);
    }
}

void ConfirmDialogModel::close(const QString& outcome) {
    ++attempt_;
    action_ = {};
    open_ = false;
    setErrorText(QString());
    emit openChanged();
    emit closed(outcome);
}

void ConfirmDialogModel::setRunning(bool running) {
    if (running_ == running) return;
    running_ = running;
    emit runningChanged();
}

void ConfirmDialogModel::setErrorText(const QString& text) {
    if (errorText_ == text) return;
    errorText_ = text;
    emit errorTextChanged();
}

} // namespace vl::ui
