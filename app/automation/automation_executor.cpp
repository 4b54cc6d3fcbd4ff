/*
 * Carries out parsed commands on a QQuickWindow by sending it synthetic Qt events and reading
 * properties. run picks the target window. runHere resolves objectName to the first result of
 * findAll and dispatches by verb to read, click, type, key or screenshot. Events go through
 * sendEvent, so they are handled before the answer is built. Route queries and navigation go
 * through the RouteAccess callbacks, each tested before it is called.
 */
#include "app/automation/automation_executor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>

namespace vl::automation {

namespace {

// Depth-first over the visual item tree, parent before children, so matches come in tree order.
void collectItems(QQuickItem* item, const QString& name, QList<QObject*>& out) {
    if (!item) return;
    if (item->objectName() == name) out.append(item);
    const auto children = item->childItems();
    for (QQuickItem* child : children) collectItems(child, name, out);
}

// Windows and Quick items report their own visibility. Other objects fall back to a "visible"
// property, which is false when missing.
bool effectivelyVisible(QObject* o) {
    if (auto* window = qobject_cast<QWindow*>(o)) return window->isVisible();
    auto* item = qobject_cast<QQuickItem*>(o);
    return item ? item->isVisible() : o->property("visible").toBool();
}

void sendKey(QQuickWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text) {
    QKeyEvent event(type, key, mods, text);
    QCoreApplication::sendEvent(window, &event);
}

// Scrolls every enclosing Flickable so that `item` lies inside its viewport, as a person would
// before clicking.
void scrollIntoView(QQuickItem* item) {
    // Walks every ancestor from the inside out. Inner Flickables scroll first, so outer ones map
    // the item at its new position.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        // Matched by class name, which also covers ListView and GridView because they derive from
        // Flickable.
        if (!p->inherits("QQuickFlickable")) continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        if (!content) continue;
        const QRectF box = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()));
        const qreal viewH = p->height();
        const qreal contentH = p->property("contentHeight").toReal();
        qreal y = p->property("contentY").toReal();
        // Moves by the least amount. With viewH 400, contentY 0 and the item at 500–540, y becomes
        // 140.
        if (box.top() < y) y = box.top();
        else if (box.bottom() > y + viewH) y = box.bottom() - viewH;
        // Clamped to the scrollable range. Content shorter than the view gives 0.
        y = qBound<qreal>(0, y, qMax<qreal>(0, contentH - viewH));
        p->setProperty("contentY", y);
    }
}

} // namespace

Executor::Executor(QQuickWindow* window, RouteAccess route) : window_(window), route_(std::move(route)) {}

QList<QObject*> Executor::findAll(const QString& name) const {
    QList<QObject*> found;
    if (!window_) return found;
    // The window itself can match as well as its items.
    if (window_->objectName() == name) found.append(window_);
    collectItems(window_->contentItem(), name, found);
    // Non-visual objects (dialog models, popups) are found through the QObject tree.
    const auto objects = window_->findChildren<QObject*>(name);
    for (QObject* o : objects)
        if (!found.contains(o)) found.append(o);
    // Moves visible matches ahead of hidden ones while keeping tree order within each group, so
    // the first entry is the first visible match.
    std::stable_sort(found.begin(), found.end(),
                     [](QObject* a, QObject* b) { return effectivelyVisible(a) && !effectivelyVisible(b); });
    return found;
}

QJsonObject Executor::run(const Command& c) {
    if (c.window.isEmpty()) return runHere(c);
    // An unknown label, or no window callback at all, ends in an error before anything changes.
    QQuickWindow* other = route_.window ? route_.window(c.window) : nullptr;
    if (!other) return errorAnswer(c.id, QStringLiteral("no window \"%1\"").arg(c.window));
    // window_ is swapped only while runHere runs, so every helper acts on the other window. It is
    // then restored, and the QPointer becomes null if the main window was destroyed meanwhile.
    const QPointer<QQuickWindow> main = window_;
    window_ = other;
    const QJsonObject answer = runHere(c);
    window_ = main;
    return answer;
}

QJsonObject Executor::runHere(const Command& c) {
    if (!window_) return errorAnswer(c.id, QStringLiteral("no window"));
    QObject* target = nullptr;
    int count = 0;
    if (!c.objectName.isEmpty()) {
        const auto all = findAll(c.objectName);
        // count includes hidden matches too.
        count = int(all.size());
        target = all.isEmpty() ? nullptr : all.first();
    }
    switch (c.verb) {
    case Verb::Find:
        return okAnswer(c.id, {{QStringLiteral("found"), target != nullptr}, {QStringLiteral("count"), count},
                               {QStringLiteral("visible"), target ? effectivelyVisible(target) : false}});
    case Verb::Read:
        if (!target) return errorAnswer(c.id, QStringLiteral("no item named %1").arg(c.objectName));
        return read(c, target);
    case Verb::Click: {
        auto* item = qobject_cast<QQuickItem*>(target);
        if (!item) return errorAnswer(c.id, QStringLiteral("no item named %1").arg(c.objectName));
        return click(c, item);
    }
    case Verb::Type:
        // With a name, the item must be visible and enabled and gets focus first. Without one,
        // keystrokes go to whatever already has focus.
        if (!c.objectName.isEmpty()) {
            auto* item = qobject_cast<QQuickItem*>(target);
            if (!item) return errorAnswer(c.id, QStringLiteral("no item named %1").arg(c.objectName));
            if (!item->isVisible() || !item->isEnabled())
                return errorAnswer(c.id, QStringLiteral("%1 is not visible and enabled").arg(c.objectName));
            item->forceActiveFocus(Qt::OtherFocusReason);
        }
        return type(c);
    case Verb::Key:
        return key(c);
    case Verb::Route:
        // A missing callback yields an empty string rather than an error.
        return okAnswer(c.id, {{QStringLiteral("path"), route_.path ? route_.path() : QString()},
                               {QStringLiteral("screen"), route_.screen ? route_.screen() : QString()},
                               {QStringLiteral("title"), window_->title()}});
    case Verb::Navigate:
        if (!route_.navigate) return errorAnswer(c.id, QStringLiteral("no router"));
        // path and screen are read right after navigate returns, so the answer shows the router's
        // state at that moment.
        route_.navigate(c.path);
        return okAnswer(c.id, {{QStringLiteral("path"), route_.path ? route_.path() : QString()},
                               {QStringLiteral("screen"), route_.screen ? route_.screen() : QString()}});
    case Verb::Screenshot:
        return screenshot(c);
    }
    // Reached only for a verb value outside the cases above.
    return errorAnswer(c.id, QStringLiteral("unsupported command"));
}

QJsonObject Executor::read(const Command& c, QObject* target) {
    QJsonObject fields;
    const QVariant text = target->property("text");
    // An object without a text property answers null, which a driver can tell apart from empty
    // text.
    fields.insert(QStringLiteral("text"), text.isValid() ? QJsonValue(text.toString()) : QJsonValue());
    fields.insert(QStringLiteral("visible"), effectivelyVisible(target));
    auto* item = qobject_cast<QQuickItem*>(target);
    fields.insert(QStringLiteral("enabled"), item ? item->isEnabled() : target->property("enabled").toBool());
    // Only properties the object actually has are added, converted with QJsonValue::fromVariant.
    for (const char* extra : {"checked", "busy", "running", "open", "errorText", "activeFocus", "title", "width", "height",
                              "minimumWidth", "minimumHeight"}) {
        const QVariant v = target->property(extra);
        if (v.isValid()) fields.insert(QString::fromLatin1(extra), QJsonValue::fromVariant(v));
    }
    return okAnswer(c.id, fields);
}

QJsonObject Executor::click(const Command& c, QQuickItem* item) {
    // Zero-size items are refused because a click at their centre would not land on them.
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0)
        return errorAnswer(c.id, QStringLiteral("%1 is not visible and enabled").arg(c.objectName));
    scrollIntoView(item);
    // Clicks the centre: a 200×40 item is pressed at local (100, 20), then mapped to scene
    // coordinates.
    const QPointF local(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    const QPointF global = window_->mapToGlobal(scene.toPoint());
    // Checked after scrolling. An item still outside the window, for example with no Flickable
    // above it, is refused rather than clicked at a point the window does not cover.
    if (!QRectF(0, 0, window_->width(), window_->height()).contains(scene))
        return errorAnswer(c.id, QStringLiteral("%1 is outside the window").arg(c.objectName));
    const auto* device = QPointingDevice::primaryPointingDevice();
    // The press reports the left button held and the release reports none, both at the same point.
    // The window delivers them to the item under that point.
    QMouseEvent press(QEvent::MouseButtonPress, scene, scene, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, device);
    QCoreApplication::sendEvent(window_, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, scene, scene, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, device);
    QCoreApplication::sendEvent(window_, &release);
    return okAnswer(c.id);
}

QJsonObject Executor::type(const Command& c) {
    for (const QChar ch : c.text) {
        // ASCII letters and digits carry their Qt key code. Anything else, such as a space or "é",
        // is sent as Key_unknown with the character as text.
        const int key = ch.isLetterOrNumber() && ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
        sendKey(window_, QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        sendKey(window_, QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
    }
    return okAnswer(c.id);
}

QJsonObject Executor::key(const Command& c) {
    QString text;
    // Keys that produce a character get that text, as a real keyboard would. All other keys send
    // empty text.
    if (c.key == Qt::Key_Return) text = QStringLiteral("\r");
    else if (c.key == Qt::Key_Space) text = QStringLiteral(" ");
    else if (c.key == Qt::Key_Tab) text = QStringLiteral("\t");
    else if (c.key == Qt::Key_Escape) text = QString(QChar(0x1b));
    sendKey(window_, QEvent::KeyPress, c.key, c.modifiers, text);
    sendKey(window_, QEvent::KeyRelease, c.key, c.modifiers, text);
    return okAnswer(c.id);
}

QJsonObject Executor::screenshot(const Command& c) {
    const QFileInfo info(c.path);
    // The folder must already exist, because nothing here creates it.
    if (!info.absoluteDir().exists()) return errorAnswer(c.id, QStringLiteral("folder does not exist"));
    const QImage image = window_->grabWindow();
    if (image.isNull()) return errorAnswer(c.id, QStringLiteral("could not grab the window"));
    if (!image.save(c.path, "PNG")) return errorAnswer(c.id, QStringLiteral("could not write the screenshot"));
    // Reports the grabbed image's size in pixels.
    return okAnswer(c.id, {{QStringLiteral("width"), image.width()}, {QStringLiteral("height"), image.height()}});
}

} // namespace vl::automation
