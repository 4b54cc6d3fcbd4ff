import QtQuick

// The keyboard focus ring: a 2 px accent halo just outside the control (or just inside with `inset`).
// Place it as a child of the control's background and bind `shown` to the control's visualFocus.
Rectangle {
    id: ring
    property bool shown: false
    property real controlRadius: Theme.radiusControl
    property bool inset: false

    readonly property real _offset: inset ? -2 : Theme.focusRingWidth + 1

    anchors.fill: parent
    anchors.margins: -_offset
    radius: Math.max(0, controlRadius + _offset)
    color: "transparent"
    border.width: Theme.focusRingWidth
    border.color: Theme.accent
    visible: shown
}
