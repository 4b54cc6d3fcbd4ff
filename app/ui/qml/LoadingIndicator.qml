import QtQuick

// A spinner. With reduced motion it stands still (a static loader mark). `text` is its accessible
// name ("Đang tải…").
Item {
    id: root
    property real size: 24
    property color color: Theme.accent
    property bool running: visible
    property string text: ""

    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Animation
    Accessible.name: text
    Accessible.ignored: text.length === 0

    Icon {
        id: mark
        anchors.centerIn: parent
        size: root.size
        name: Theme.reducedMotion ? "loader" : "loader-circle"
        color: root.color

        RotationAnimator {
            target: mark
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.running && !Theme.reducedMotion
            onStopped: mark.rotation = 0
        }
    }
}
