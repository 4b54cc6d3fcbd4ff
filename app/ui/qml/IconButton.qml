import QtQuick
import QtQuick.Templates as T

// A square button showing only an icon. `text` is its accessible name (required: say what it does).
T.Button {
    id: control
    property string iconName: ""
    property color iconColor: Theme.inkMuted
    property real diameter: Theme.controlHeight

    implicitWidth: diameter
    implicitHeight: diameter
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    display: T.AbstractButton.IconOnly

    Accessible.name: text

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            control.clicked()
        }
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            size: Math.round(control.diameter * 0.5)
            color: control.enabled ? (control.hovered ? Theme.ink : control.iconColor) : Theme.disabledInk
        }
    }

    background: Rectangle {
        radius: Theme.radiusControl
        color: control.down ? Theme.pressedFill : control.hovered ? Theme.hoverFill : "transparent"
        Behavior on color { enabled: !Theme.reducedMotion; ColorAnimation { duration: Theme.motionFast; easing.type: Theme.easing } }
        FocusRing {
            shown: control.visualFocus
            controlRadius: Theme.radiusControl
        }
    }
}
