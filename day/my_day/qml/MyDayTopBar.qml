import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Day

// The top bar outside the room: the school's name, the navigation ("Lớp của tôi", and "Quiz của
// tôi" for a main teacher), the user and "Đăng xuất".
Rectangle {
    id: bar
    objectName: "myDay.topBar"
    required property MyDayController controller
    readonly property var labels: controller.labels

    implicitHeight: 64
    color: Theme.surface

    // A navigation entry: a plain primary click navigates; other clicks are left alone.
    component NavLink: Rectangle {
        id: link
        property string text: ""
        property string tag: ""
        property bool current: false
        signal activated()

        implicitWidth: linkRow.implicitWidth + 2 * Theme.space12
        implicitHeight: Theme.controlHeight
        radius: Theme.radiusControl
        color: current ? Theme.accentSoft : mouse.containsMouse ? Theme.hoverFill : "transparent"
        activeFocusOnTab: true
        Accessible.role: Accessible.Link
        Accessible.name: tag.length > 0 ? text + " " + tag : text
        Keys.onReturnPressed: link.activated()
        Keys.onEnterPressed: link.activated()

        Row {
            id: linkRow
            anchors.centerIn: parent
            spacing: Theme.space8
            UiText {
                anchors.verticalCenter: parent.verticalCenter
                text: link.text
                variant: "bodyStrong"
                color: link.current ? Theme.accent : Theme.ink
                Accessible.ignored: true
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                visible: link.tag.length > 0
                implicitWidth: tagText.implicitWidth + Theme.space12
                implicitHeight: tagText.implicitHeight + 2
                radius: height / 2
                color: Theme.accent
                UiText {
                    id: tagText
                    anchors.centerIn: parent
                    text: link.tag
                    variant: "caption"
                    font.weight: Theme.weightSemiBold
                    color: Theme.inkOnFill
                    Accessible.ignored: true
                }
            }
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            acceptedButtons: Qt.LeftButton
            onClicked: (event) => { if (event.modifiers === Qt.NoModifier) link.activated() }
        }
        FocusRing {
            shown: link.activeFocus
            controlRadius: Theme.radiusControl
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.space24
        anchors.rightMargin: Theme.space24
        spacing: Theme.space16

        UiText {
            objectName: "myDay.schoolName"
            Layout.maximumWidth: 280
            text: bar.controller.schoolName
            variant: "bodyStrong"
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        Row {
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.space4
            NavLink {
                objectName: "myDay.nav.myDay"
                text: bar.labels.nav
                current: true
            }
            NavLink {
                objectName: "myDay.nav.quizzes"
                visible: bar.controller.quizEntryShown
                text: bar.labels.myQuizzes
                tag: bar.labels.newTag
                onActivated: bar.controller.openQuizzes()
            }
        }
        Item { Layout.fillWidth: true }
        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            visible: bar.controller.userInitials.length > 0
            radius: 18
            color: Theme.accentSoft
            Accessible.ignored: true
            Text {
                anchors.centerIn: parent
                text: bar.controller.userInitials
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
                font.weight: Theme.weightSemiBold
                color: Theme.ink
            }
        }
        UiText {
            objectName: "myDay.userName"
            Layout.maximumWidth: 240
            text: bar.controller.userName
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        ActionButton {
            objectName: "myDay.signOut"
            kind: "ghost"
            iconName: "log-out"
            text: bar.labels.logout
            busy: bar.controller.signingOut
            busyText: bar.labels.loggingOut
            onClicked: bar.controller.signOut()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }
}
