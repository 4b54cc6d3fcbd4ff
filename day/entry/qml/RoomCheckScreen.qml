import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.Entry

// The room check: the class's header, "Vào lớp" (disabled for its first 500 ms, busy while the
// join is asked), the join error with "Thử lại", and the other-device question.
Rectangle {
    id: screen
    objectName: "roomCheck.screen"
    required property ScreenFrame frame
    required property RoomCheckController model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    function focusHeading() {
        heading.forceActiveFocus()
    }
    Component.onCompleted: Qt.callLater(screen.focusHeading) // qmllint disable type

    SecondaryButton {
        objectName: "roomCheck.back"
        visible: !screen.model.yielded
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.space24
        text: screen.texts.t("backToMyClasses")
        Accessible.name: text
        onClicked: screen.model.back()
    }

    ColumnLayout {
        visible: !screen.model.yielded
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 560)
        spacing: Theme.space16

        UiText {
            id: heading
            objectName: "roomCheck.heading"
            Layout.fillWidth: true
            variant: "headline"
            text: screen.model.heading.length > 0 ? screen.model.heading : screen.texts.t("screen.roomCheck")
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.focusable: true
            activeFocusOnTab: true
        }
        UiText {
            objectName: "roomCheck.teacher"
            Layout.fillWidth: true
            visible: text.length > 0
            text: screen.model.teacherName
        }
        UiText {
            objectName: "roomCheck.times"
            Layout.fillWidth: true
            visible: text.length > 0
            color: Theme.inkMuted
            text: screen.model.times
        }

        LoadingIndicator {
            objectName: "roomCheck.loading"
            visible: screen.model.loadStatus === "loading"
        }
        Banner {
            objectName: "roomCheck.loadError"
            Layout.fillWidth: true
            visible: screen.model.loadStatus === "error"
            kind: "danger"
            title: screen.texts.t("roomErrTitle")
            text: screen.texts.t("roomErrStep1")
            actionText: screen.texts.t("retry")
            onActionTriggered: screen.model.reload()
        }

        // The join error, above the button.
        Banner {
            objectName: "roomCheck.joinError"
            Layout.fillWidth: true
            visible: screen.model.joinError.length > 0
            kind: "danger"
            title: screen.texts.t("roomErrTitle")
            text: screen.model.joinError === "server"
                  ? screen.texts.t("roomErrTextServer")
                  : screen.texts.t("tryThis") + "\n• " + screen.texts.t("roomErrStep1") + "\n• " + screen.texts.t("roomErrStep2")
        }
        PrimaryButton {
            id: joinButton
            objectName: "roomCheck.join"
            visible: screen.model.loadStatus === "ready" && !screen.model.switchOpen
            enabled: screen.model.armed
            busy: screen.model.joining
            busyText: screen.texts.t("joiningClass")
            text: screen.model.joinError.length > 0 ? screen.texts.t("retry") : screen.texts.t("joinClass")
            Accessible.name: text
            onClicked: screen.model.join()
        }

        // The other-device question.
        Card {
            objectName: "roomCheck.switch"
            Layout.fillWidth: true
            visible: screen.model.switchOpen
            onVisibleChanged: if (visible) switchTitle.forceActiveFocus()
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: Theme.space12
                UiText {
                    id: switchTitle
                    objectName: "roomCheck.switchTitle"
                    Layout.fillWidth: true
                    variant: "title"
                    text: screen.model.switchTitle
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                    Accessible.focusable: true
                    activeFocusOnTab: true
                }
                UiText {
                    Layout.fillWidth: true
                    color: Theme.inkMuted
                    text: screen.texts.t("switchText")
                }
                Banner {
                    objectName: "roomCheck.switchError"
                    Layout.fillWidth: true
                    visible: screen.model.switchFailed
                    kind: "danger"
                    text: screen.texts.t("switchErr")
                }
                RowLayout {
                    spacing: Theme.space12
                    PrimaryButton {
                        objectName: "roomCheck.switchGo"
                        busy: screen.model.switching
                        busyText: screen.texts.t("switching")
                        text: screen.texts.t("switchGo")
                        Accessible.name: text
                        onClicked: screen.model.switchDevice()
                    }
                    SecondaryButton {
                        objectName: "roomCheck.switchStay"
                        enabled: !screen.model.switching
                        text: screen.texts.t("switchStay")
                        Accessible.name: text
                        onClicked: screen.model.stay()
                    }
                }
            }
        }
    }

    // A newer window of this application has the class of this link session.
    SwitchedNotice {
        objectName: "roomCheck.yielded"
        namePrefix: "roomCheck"
        visible: screen.model.yielded
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 560)
        title: screen.model.yieldedTitle
        text: screen.model.yieldedText
    }
}
