pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.SignIn

// First password: the school banner on the left; on the right the new password with its rules,
// the same password again, and the standing reminder to note it down.
Rectangle {
    id: screen
    objectName: "firstPassword.screen"
    required property ScreenFrame frame
    required property FirstPasswordModel model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    function focusField(field) {
        const target = field === "confirm" ? confirmField : newPasswordField
        target.input.forceActiveFocus()
        pane.reveal(target)
    }
    Connections {
        target: screen.model
        function onFocusRequested(field) { Qt.callLater(screen.focusField, field) } // qmllint disable type
    }
    // The screen opens on its title.
    Component.onCompleted: Qt.callLater(function() { title.forceActiveFocus() }) // qmllint disable type

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SchoolBannerPanel {
            objectNamePrefix: "firstPassword"
            Layout.fillHeight: true
            Layout.preferredWidth: Math.round(screen.width * 0.42)
            model: screen.model.schoolBanner
            heroText: screen.texts.t("firstPassword.heroText")
            footer: screen.texts.t("signIn.footer")
        }

        FormPane {
            id: pane
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space8
                FormTitle {
                    id: title
                    objectName: "firstPassword.title"
                    Layout.fillWidth: true
                    text: screen.model.title
                }
                UiText {
                    Layout.fillWidth: true
                    text: screen.texts.t("firstPassword.subtitle")
                    color: Theme.inkMuted
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space16

                // For password managers: the account the new password belongs to.
                TextField {
                    objectName: "firstPassword.username"
                    visible: false
                    readOnly: true
                    label: screen.texts.t("signIn.username")
                    text: screen.model.username
                }

                TextField {
                    id: newPasswordField
                    objectName: "firstPassword.newPassword"
                    Layout.fillWidth: true
                    label: screen.texts.t("firstPassword.newPassword")
                    password: true
                    errorText: screen.model.newPasswordError
                    enabled: !screen.model.busy && !screen.model.ticketUsed
                    onTextChanged: screen.model.setNewPassword(text)
                    onAccepted: confirmField.input.forceActiveFocus()
                }

                // The rules, each marked met or not while typing.
                Column {
                    objectName: "firstPassword.rules"
                    Layout.fillWidth: true
                    spacing: Theme.space4
                    Repeater {
                        model: screen.model.rules
                        Row {
                            id: rule
                            required property var modelData
                            required property int index
                            objectName: "firstPassword.rule" + index
                            width: parent.width
                            spacing: Theme.space8
                            Accessible.role: Accessible.StaticText
                            Accessible.name: rule.modelData.accessibleText
                            Icon {
                                id: mark
                                y: 2
                                name: rule.modelData.met ? "circle-check" : "circle-x"
                                size: 18
                                color: rule.modelData.met ? Theme.success : Theme.inkMuted
                            }
                            UiText {
                                width: parent.width - mark.width - parent.spacing
                                text: rule.modelData.text
                                variant: "small"
                                color: rule.modelData.met ? Theme.success : Theme.inkMuted
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                TextField {
                    id: confirmField
                    objectName: "firstPassword.confirm"
                    Layout.fillWidth: true
                    label: screen.texts.t("firstPassword.confirm")
                    password: true
                    errorText: screen.model.confirmError
                    enabled: !screen.model.busy && !screen.model.ticketUsed
                    onTextChanged: screen.model.setConfirm(text)
                    onAccepted: screen.model.submit()
                }
                UiText {
                    objectName: "firstPassword.confirmHint"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: screen.model.confirmHint
                    variant: "small"
                    color: Theme.inkMuted
                }

                PrimaryButton {
                    objectName: "firstPassword.submit"
                    Layout.fillWidth: true
                    text: screen.texts.t("firstPassword.submit")
                    enabled: !screen.model.ticketUsed
                    busy: screen.model.busy
                    busyText: screen.texts.t("saving")
                    onClicked: screen.model.submit()
                }
            }

            // Alerts sit after the button, so showing them does not move the fields.
            ColumnLayout {
                Layout.fillWidth: true
                visible: screen.model.alertTitle.length > 0
                spacing: Theme.space12
                Banner {
                    objectName: "firstPassword.alert"
                    Layout.fillWidth: true
                    kind: "danger"
                    title: screen.model.alertTitle
                    text: screen.model.alertText
                }
                SecondaryButton {
                    objectName: "firstPassword.backToSignIn"
                    Layout.fillWidth: true
                    visible: screen.model.alertBackToSignIn
                    text: screen.texts.t("firstPassword.backToSignIn")
                    onClicked: screen.model.backToSignIn()
                }
            }
            Banner {
                objectName: "firstPassword.note"
                Layout.fillWidth: true
                kind: "info"
                title: screen.texts.t("firstPassword.noteTitle")
                text: screen.texts.t("firstPassword.noteText")
            }
        }
    }
}
