/*
 * Keeps one process-lifetime settings object that every QML engine receives from create(); reduced
 * motion starts from an environment variable read at construction, and each setter signals only on
 * a real change.
 */
#include "app/ui/ui_settings.h"

#include <QJSEngine>

namespace vl::ui {

namespace {
bool envReducedMotion() {
    // The value is trimmed and lower-cased first, so " TRUE " counts; anything else, unset
    // included, leaves reduced motion off.
    const QByteArray value = qgetenv("VELINORA_REDUCED_MOTION").trimmed().toLower();
    return value == "1" || value == "true";
}
} // namespace

UiSettings::UiSettings(QObject* parent)
    : QObject(parent), reducedMotion_(envReducedMotion()), fontFamily_(QStringLiteral("Inter")) {}

UiSettings& UiSettings::instance() {
    static UiSettings* settings = new UiSettings(nullptr);  // lives for the whole process
    return *settings;
}

UiSettings* UiSettings::create(QQmlEngine*, QJSEngine*) {
    UiSettings* settings = &instance();
    // C++ ownership stops a JS engine's garbage collector from deleting the shared object that the
    // other engines still use.
    QJSEngine::setObjectOwnership(settings, QJSEngine::CppOwnership);
    return settings;
}

void UiSettings::setReducedMotion(bool on) {
    if (reducedMotion_ == on) return;
    reducedMotion_ = on;
    emit reducedMotionChanged();
}

void UiSettings::setFontFamily(const QString& family) {
    if (family.isEmpty() || fontFamily_ == family) return;
    fontFamily_ = family;
    emit fontFamilyChanged();
}

} // namespace vl::ui
