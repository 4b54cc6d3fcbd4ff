pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.Entry

// The room as far as it is built: a top bar with the class's name, the lobby's pill and "Rời lớp".
// Without a media token it waits for the token it asked for; when the class moved to another device
// the switched notice takes its place.
Rectangle {
    id: screen
    objectName: "room.screen"
    required property ScreenFrame frame
    required property RoomController model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    Component.onCompleted: Qt.callLater(heading.forceActiveFocus) // qmllint disable type

    Rectangle {
        id: topBar
        objectName: "room.topBar"
        visible: !screen.model.switched
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 64
        color: Theme.surface
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.line
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.space24
            anchors.rightMargin: Theme.space24
            spacing: Theme.space16
            UiText {
                id: heading
                objectName: "room.heading"
                Layout.fillWidth: true
                variant: "title"
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                text: screen.model.heading.length > 0 ? screen.model.heading : screen.texts.t("screen.room")
                Accessible.role: Accessible.Heading
                Accessible.name: text
                Accessible.focusable: true
                activeFocusOnTab: true
            }
            LobbyPill {
                lobby: screen.model.lobby
                texts: screen.texts
            }
            SecondaryButton {
                objectName: "room.leave"
                text: screen.texts.t("roomLeave")
                Accessible.name: text
                onClicked: screen.model.leave()
            }
        }
    }

    LoadingIndicator {
        objectName: "room.waiting"
        anchors.centerIn: parent
        visible: !screen.model.ready && !screen.model.switched
        text: screen.texts.t("joiningClass")
    }

    SwitchedNotice {
        objectName: "room.switched"
        visible: screen.model.switched
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 560)
        title: screen.model.switchedTitle
        text: screen.model.switchedText
        home: screen.model.switchedHome
        homeText: screen.texts.t("backHome")
        onHomePressed: screen.model.leave()
    }
}
