import QtQuick

// A calm placeholder for a place with nothing to show yet: icon, title, body and an optional action.
Item {
    id: root
    property string iconName: "inbox"
    property string title: ""
    property string body: ""
    property string actionText: ""
    property bool actionBusy: false
    property string actionBusyText: ""
    // "neutral" or "danger" (ErrorState).
    property string tone: "neutral"
    property real maximumTextWidth: 440
    property alias actionButton: actionButton

    signal actionTriggered()

    readonly property color _tone: tone === "danger" ? Theme.danger : Theme.inkMuted

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 2 * Theme.space24

    Accessible.role: tone === "danger" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: body.length > 0 ? title + ". " + body : title

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(root.width, root.maximumTextWidth)
        spacing: Theme.space12

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 32
            color: root.tone === "danger" ? Theme.dangerSoft : Theme.canvas
            border.width: root.tone === "danger" ? 0 : 1
            border.color: Theme.line
            Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: 28
                color: root._tone
            }
        }
        UiText {
            width: parent.width
            topPadding: Theme.space4
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: root.title
            variant: "title"
            Accessible.ignored: true
        }
        UiText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            visible: text.length > 0
            text: root.body
            color: Theme.inkMuted
            Accessible.ignored: true
        }
        Item {
            width: parent.width
            height: actionButton.height + Theme.space8
            visible: root.actionText.length > 0
            ActionButton {
                id: actionButton
                // "<state>.action", so the automation driver can press it.
                objectName: root.objectName.length > 0 ? root.objectName + ".action" : ""
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                kind: root.tone === "danger" ? "primary" : "secondary"
                text: root.actionText
                iconName: root.tone === "danger" ? "refresh-cw" : ""
                busy: root.actionBusy
                busyText: root.actionBusyText
                onClicked: root.actionTriggered()
            }
        }
    }
}
