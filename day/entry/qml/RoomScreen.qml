import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.Entry

// The room as far as it is built: the class's name and "Rời lớp". Without a media token it waits
// for the token it asked for.
Rectangle {
    id: screen
    objectName: "room.screen"
    required property ScreenFrame frame
    required property RoomController model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    Component.onCompleted: Qt.callLater(heading.forceActiveFocus) // qmllint disable type

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 560)
        spacing: Theme.space16
        UiText {
            id: heading
            objectName: "room.heading"
            Layout.fillWidth: true
            variant: "headline"
            text: screen.model.heading.length > 0 ? screen.model.heading : screen.texts.t("screen.room")
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.focusable: true
            activeFocusOnTab: true
        }
        LoadingIndicator {
            objectName: "room.waiting"
            visible: !screen.model.ready
            text: screen.texts.t("joiningClass")
        }
        SecondaryButton {
            objectName: "room.leave"
            text: screen.texts.t("roomLeave")
            Accessible.name: text
            onClicked: screen.model.leave()
        }
    }
}
