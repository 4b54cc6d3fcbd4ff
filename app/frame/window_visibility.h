#pragma once
// Whether the window is shown: not minimised and not hidden. Screens that poll read only while
// it is.
#include <QObject>

namespace vl::frame {

class WindowVisibility : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool visible() const { return visible_; }
    void setVisible(bool visible) {
        if (visible == visible_) return;
        visible_ = visible;
        emit visibleChanged(visible);
    }

signals:
    void visibleChanged(bool visible);

private:
    bool visible_ = true;
};

} // namespace vl::frame
