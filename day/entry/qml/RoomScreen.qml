pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.Entry
import Velinora.Room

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

    // Opened without a media token (a reload, a typed address): the start's cover stays until the
    // token is there, so the room does not flash half-built.
    property int _coverHold: -1
    readonly property bool _waiting: !screen.model.ready && !screen.model.switched
    function _releaseCover() {
        if (screen._coverHold < 0) return
        screen.frame.bootCover.release(screen._coverHold)
        screen._coverHold = -1
    }
    on_WaitingChanged: if (!screen._waiting) screen._releaseCover()
    Component.onCompleted: {
        if (screen._waiting) screen._coverHold = screen.frame.bootCover.hold()
        Qt.callLater(heading.forceActiveFocus) // qmllint disable type
    }
    Component.onDestruction: screen._releaseCover()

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

    // The class's media: the banner and the video wall (none without a media engine).
    Repeater {
        model: screen.model.media
        delegate: ColumnLayout {
            id: mediaArea
            required property LiveMedia modelData
            visible: !screen.model.switched
            x: Theme.space16
            y: topBar.height + Theme.space16
            width: screen.width - 2 * Theme.space16
            height: screen.height - topBar.height - 2 * Theme.space16
            spacing: Theme.space12
            MediaBannerView {
                Layout.fillWidth: true
                media: mediaArea.modelData
            }
            VideoWall {
                Layout.fillWidth: true
                Layout.fillHeight: true
                media: mediaArea.modelData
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
