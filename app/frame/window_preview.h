#pragma once
// Development builds: "/dev/window" opens a secondary application window (the UI kit at
// "/dev/ui"), as a screen opens one, so the tour and the tests can look at it.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace vl::bridge { class Bridge; }

namespace vl::frame {

inline constexpr char kPreviewWindowLabel[] = "dev-window";

class WindowPreviewModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WindowPreviewModel)
    QML_UNCREATABLE("Made by the window for its screen.")
public:
    explicit WindowPreviewModel(bridge::Bridge& bridge, QObject* parent = nullptr);
    // Opens the window, or raises it when it is open.
    Q_INVOKABLE void open();

private:
    bridge::Bridge& bridge_;
};

} // namespace vl::frame
