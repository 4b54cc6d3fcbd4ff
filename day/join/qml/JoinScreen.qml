import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.Join

// The join screen: a quiet hero on the left (who sent the link, the school), on the right what is
// happening: joining (spinner, the viewer and role), why the link can't be used, or the end of a
// link session. The heading takes the focus whenever the step or the failure changes.
Rectangle {
    id: screen
    objectName: "join.screen"
    required property ScreenFrame frame
    required property JoinController model
    readonly property Texts texts: frame.texts
    readonly property bool entering: model.step === "entering"
    color: Theme.canvas

    function focusHeading() {
        if (!screen.entering) heading.forceActiveFocus()
    }
    Connections {
        target: screen.model
        property string seen: screen.model.step + "/" + screen.model.failure
        function onChanged() {
            const now = screen.model.step + "/" + screen.model.failure
            if (now === seen) return
            seen = now
            Qt.callLater(screen.focusHeading) // qmllint disable type
        }
    }
    Component.onCompleted: Qt.callLater(screen.focusHeading) // qmllint disable type

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The hero.
        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: Math.round(screen.width * 0.42)
            color: Theme.accent
            ColumnLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: Theme.space48
                spacing: Theme.space12
                UiText {
                    objectName: "join.school"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    variant: "bodyStrong"
                    color: Theme.inkOnFill
                    text: screen.model.schoolName
                }
                UiText {
                    objectName: "join.heroTitle"
                    Layout.fillWidth: true
                    variant: "display"
                    color: Theme.inkOnFill
                    text: screen.model.heroTitle
                }
                UiText {
                    objectName: "join.heroBy"
                    Layout.fillWidth: true
                    // With the school's name shown, this line moves into the panel.
                    visible: text.length > 0 && screen.model.schoolName.length === 0
                    color: Theme.inkOnFill
                    text: screen.model.heroBy
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                anchors.verticalCenter: parent.verticalCenter
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width - 2 * Theme.space48, 520)
                spacing: Theme.space16

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space4
                    UiText {
                        id: heading
                        objectName: "join.heading"
                        Layout.fillWidth: true
                        variant: "headline"
                        text: screen.model.heading
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                        Accessible.focusable: true
                        activeFocusOnTab: true
                    }
                    UiText {
                        objectName: "join.sessionTitle"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: screen.model.sessionTitle
                    }
                    UiText {
                        objectName: "join.when"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        color: Theme.inkMuted
                        text: screen.model.when
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        visible: screen.model.heroBy.length > 0 && screen.model.schoolName.length > 0
                        spacing: Theme.space8
                        Icon { name: "external-link"; size: 16; color: Theme.inkMuted }
                        UiText {
                            objectName: "join.byLine"
                            Layout.fillWidth: true
                            variant: "small"
                            color: Theme.inkMuted
                            text: screen.model.heroBy
                        }
                    }
                }

                // Joining.
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: screen.entering
                    spacing: Theme.space8
                    LoadingIndicator {
                        objectName: "join.entering"
                        text: screen.model.messageTitle
                    }
                    UiText {
                        objectName: "join.viewer"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        variant: "bodyStrong"
                        text: screen.model.viewerName
                    }
                    UiText {
                        objectName: "join.role"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        color: Theme.inkMuted
                        text: screen.model.roleText
                    }
                    UiText {
                        objectName: "join.prep"
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: screen.model.prepLine
                    }
                    Banner {
                        objectName: "join.replaced"
                        Layout.fillWidth: true
                        visible: screen.model.replacedLine.length > 0
                        kind: "info"
                        text: screen.model.replacedLine
                    }
                }

                // A link that can't be used, or the end of a link session.
                Banner {
                    objectName: "join.message"
                    Layout.fillWidth: true
                    visible: !screen.entering
                    kind: screen.model.tone
                    title: screen.model.messageTitle
                    text: screen.model.messageText
                }
                // A link of another account: one press to switch to it, or back to My Day.
                PrimaryButton {
                    objectName: "join.proceed"
                    visible: screen.model.step === "confirm"
                    text: screen.model.confirmGo
                    Accessible.name: text
                    onClicked: screen.model.proceed()
                }
                SecondaryButton {
                    objectName: "join.toMyDay"
                    visible: screen.model.step === "confirm"
                    text: screen.texts.t("backToMyClasses")
                    Accessible.name: text
                    onClicked: screen.model.toMyDay()
                }
                PrimaryButton {
                    objectName: "join.retry"
                    visible: screen.model.canRetry
                    text: screen.texts.t("joinRetry")
                    Accessible.name: text
                    onClicked: screen.model.retry()
                }
                SecondaryButton {
                    objectName: "join.toLogin"
                    visible: screen.model.step === "signedOut"
                    text: screen.texts.t("joinToLogin")
                    Accessible.name: text
                    onClicked: screen.model.toSignIn()
                }
            }
        }
    }
}
