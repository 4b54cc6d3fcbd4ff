import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// Shows the current toast of a ToastQueue at the bottom centre of the area it fills: icon by kind,
// the text, an optional action button and a close button. Fades and lifts in; keeps the last toast
// on screen while it fades out.
Item {
    id: host
    property ToastQueue queue: null
    property string closeLabel: "Đóng"
    property real bottomMargin: Theme.space24

    // What the card shows: the current toast, or the last one while it leaves.
    property string _kind: "info"
    property string _text: ""
    property string _icon: "info"
    property string _actionLabel: ""
    readonly property bool _shown: queue !== null && queue.shown

    function _sync() {
        if (!host._shown) return
        const changed = host._text !== queue.text || host._kind !== queue.kind
        host._kind = queue.kind
        host._text = queue.text
        host._icon = queue.icon
        host._actionLabel = queue.actionLabel
        if (changed && card.opacity > 0.99) swap.restart()
    }

    Connections {
        target: host.queue
        function onCurrentChanged() { host._sync() }
    }
    Component.onCompleted: _sync()

    Item {
        id: card
        objectName: "toast.card"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: host.bottomMargin
        width: Math.min(640, host.width - 2 * Theme.space24, Math.max(360, layout.implicitWidth + 2 * Theme.space16))
        height: layout.implicitHeight + 2 * Theme.space12
        opacity: host._shown ? 1 : 0
        visible: opacity > 0
        transform: Translate { y: host._shown ? 0 : 12; Behavior on y { enabled: !Theme.reducedMotion; NumberAnimation { duration: host._shown ? Theme.motionSlow : Theme.motionFast; easing.type: Theme.easing } } }
        Behavior on opacity { enabled: !Theme.reducedMotion; NumberAnimation { duration: host._shown ? Theme.motionNormal : Theme.motionFast; easing.type: Theme.easing } }

        Accessible.role: Accessible.AlertMessage
        Accessible.name: host._text

        Elevation {
            anchors.fill: parent
            radius: Theme.radiusCard
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusCard
            color: Theme.surface
            border.width: 1
            border.color: Theme.line
        }
        Rectangle {
            // A strip in the kind's colour, so a warning reads as one from across the room.
            width: 4
            radius: 2
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: Theme.space8
            color: toastIcon.color
        }

        RowLayout {
            id: layout
            opacity: 1
            anchors.fill: parent
            anchors.leftMargin: Theme.space24
            anchors.rightMargin: Theme.space8
            anchors.topMargin: Theme.space12
            anchors.bottomMargin: Theme.space12
            spacing: Theme.space12

            Icon {
                id: toastIcon
                Layout.alignment: Qt.AlignVCenter
                name: host._icon
                size: 22
                color: host._kind === "warn" ? Theme.warning
                     : host._kind === "error" ? Theme.danger
                     : host._kind === "success" ? Theme.success : Theme.accent
            }
            UiText {
                objectName: "toast.text"
                Layout.fillWidth: true
                Layout.maximumWidth: 480
                Layout.alignment: Qt.AlignVCenter
                text: host._text
                Accessible.ignored: true
            }
            ActionButton {
                objectName: "toast.action"
                Layout.alignment: Qt.AlignVCenter
                kind: "ghost"
                visible: host._actionLabel.length > 0
                text: host._actionLabel
                onClicked: if (host.queue) host.queue.triggerAction()
            }
            IconButton {
                objectName: "toast.close"
                Layout.alignment: Qt.AlignVCenter
                iconName: "x"
                text: host.closeLabel
                onClicked: if (host.queue) host.queue.dismiss()
            }
        }

        NumberAnimation {
            id: swap
            target: layout
            property: "opacity"
            from: 0
            to: 1
            duration: Theme.motionNormal
            easing.type: Theme.easing
        }
    }
}
