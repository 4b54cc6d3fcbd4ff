pragma ComponentBehavior: Bound
import QtQuick

// The kit's one soft shadow for floating things (dialogs, toasts, popovers). Put it behind the
// surface it lifts, filling the same area with the same radius.
Item {
    id: root
    property real radius: Theme.radiusCard

    readonly property int _layers: 8
    readonly property real _step: Theme.shadowRadius / _layers

    Repeater {
        model: root._layers
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * root._step
            x: -spread
            y: -spread + Theme.shadowOffsetY
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.radius + spread
            color: Theme.shadowColor
            opacity: 0.022
        }
    }
}
