/*
 * Keeps the window title in step. Each setter stores its value and calls update(). update() picks
 * the start title before start() and the composed title after it, then writes it through the
 * callbacks.
 */
#include "app/frame/window_title_controller.h"

#include "app/frame/window_title.h"

namespace vl::frame {

WindowTitle::WindowTitle(std::function<QString()> read, std::function<void(const QString&)> write, QObject* parent)
    : QObject(parent), read_(std::move(read)), write_(std::move(write)), title_(startTitle()) {
    update();
}

void WindowTitle::start() {
    if (started_) return;
    started_ = true;
    update();
}

void WindowTitle::setLanguage(const QString& language) {
    if (language_ == language) return;
    language_ = language;
    emit languageChanged();
    update();
}

void WindowTitle::setScreenTitle(const QString& title) {
    if (screenTitle_ == title) return;
    screenTitle_ = title;
    emit screenTitleChanged();
    update();
}

void WindowTitle::update() {
    const QString next = started_ ? windowTitle(language_, screenTitle_) : startTitle();
    if (next != title_) {
        title_ = next;
        emit titleChanged();
    }
    // The window's own text is compared here, not title_, so a title changed elsewhere is
    // rewritten. With no read callback, every update writes.
    if (write_ && (!read_ || read_() != next)) write_(next);
}

} // namespace vl::frame
