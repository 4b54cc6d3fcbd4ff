import QtQuick

// A placeholder block standing for content that is loading. It pulses gently unless motion is reduced.
Rectangle {
    id: root
    property bool running: visible

    implicitWidth: 160
    implicitHeight: 16
    radius: Theme.radiusControl
    color: Theme.disabledFill
    Accessible.ignored: true

    SequentialAnimation on opacity {
        running: root.running && !Theme.reducedMotion
        loops: Animation.Infinite
        alwaysRunToEnd: true
        NumberAnimation { from: 1; to: 0.55; duration: 800; easing.type: Easing.InOutSine }
        NumberAnimation { from: 0.55; to: 1; duration: 800; easing.type: Easing.InOutSine }
    }
}
