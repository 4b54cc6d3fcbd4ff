#pragma once
// Process-wide presentation settings that the QML Theme reads: reduced motion and the UI font family.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace vl::ui {

class UiSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // When true every Theme duration is 0 and spinners stand still.
    Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY reducedMotionChanged)
    // The family registered by loadFonts(); "Inter" until then.
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontFamilyChanged)

public:
    // Starts with reduced motion on when VELINORA_REDUCED_MOTION is "1" (or "true"). Not default
    // constructible on purpose: QML must take the shared instance through create().
    explicit UiSettings(QObject* parent);

    // The instance every QML engine of the process shares.
    static UiSettings& instance();
    // QML singleton factory: hands out instance(), which stays owned by C++.
    static UiSettings* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    bool reducedMotion() const { return reducedMotion_; }
    void setReducedMotion(bool on);

    QString fontFamily() const { return fontFamily_; }
    void setFontFamily(const QString& family);

signals:
    void reducedMotionChanged();
    void fontFamilyChanged();

private:
    bool reducedMotion_ = false;
    QString fontFamily_;
};

} // namespace vl::ui
