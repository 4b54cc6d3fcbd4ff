pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.SignIn

// Sign-in: the school banner on the left, the two steps of the form on the right.
Rectangle {
    id: screen
    objectName: "signIn.screen"
    required property ScreenFrame frame
    required property SignInModel model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    function focusField(field) {
        if (field === "code") codeField.input.forceActiveFocus()
        else if (field === "username") usernameField.input.forceActiveFocus()
        else if (field === "password") passwordField.input.forceActiveFocus()
        else if (field === "title") (screen.model.step === 1 ? schoolTitle : credentialsTitle).forceActiveFocus()
    }
    Connections {
        target: screen.model
        function onFocusRequested(field) { Qt.callLater(screen.focusField, field) } // qmllint disable type
    }
    // The screen opens on the title of its step.
    Component.onCompleted: Qt.callLater(focusField, "title") // qmllint disable type

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SchoolBannerPanel {
            objectNamePrefix: "signIn"
            Layout.fillHeight: true
            Layout.preferredWidth: Math.round(screen.width * 0.42)
            model: screen.model.schoolBanner
            heroText: screen.texts.t("signIn.heroText")
            footer: screen.texts.t("signIn.footer")
        }

        // The form.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: form
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space48, 420)
                spacing: Theme.space24

                // Step 1: the school.
                ColumnLayout {
                    objectName: "signIn.step1"
                    visible: screen.model.step === 1
                    Layout.fillWidth: true
                    spacing: Theme.space16

                    ColumnLayout {
                        spacing: Theme.space8
                        FormTitle {
                            id: schoolTitle
                            objectName: "signIn.schoolTitle"
                            text: screen.texts.t("signIn.schoolTitle")
                        }
                        UiText {
                            text: screen.texts.t("signIn.schoolSubtitle")
                            color: Theme.inkMuted
                        }
                    }

                    ColumnLayout {
                        visible: screen.model.recentSchools.length > 0
                        Layout.fillWidth: true
                        spacing: Theme.space8
                        UiText {
                            text: screen.texts.t("signIn.recentTitle")
                            variant: "small"
                            font.weight: Theme.weightSemiBold
                        }
                        Repeater {
                            model: screen.model.recentSchools
                            ListRow {
                                required property var modelData
                                required property int index
                                objectName: "signIn.recent" + index
                                Layout.fillWidth: true
                                title: modelData.name
                                subtitle: modelData.code
                                imageSource: modelData.logoUrl
                                iconName: "graduation-cap"
                                onClicked: screen.model.chooseRecent(index)
                            }
                        }
                        UiText {
                            text: screen.texts.t("signIn.recentOr")
                            variant: "small"
                            color: Theme.inkMuted
                        }
                    }

                    TextField {
                        id: codeField
                        objectName: "signIn.code"
                        Layout.fillWidth: true
                        label: screen.texts.t("signIn.codeLabel")
                        placeholderText: screen.model.codePlaceholder
                        text: screen.model.code
                        errorText: screen.model.codeHintIsError ? screen.model.codeHint : ""
                        onTextEdited: screen.model.setCode(text)
                        onActiveFocusChanged: if (!activeFocus) screen.model.leaveCode()
                        onAccepted: screen.model.next()
                    }
                    RowLayout {
                        visible: !screen.model.codeHintIsError && screen.model.codeHint.length > 0
                        spacing: Theme.space8
                        LoadingIndicator {
                            visible: screen.model.codeState === "sending"
                            size: 16
                            text: screen.model.codeHint
                        }
                        UiText {
                            objectName: "signIn.codeHint"
                            Layout.fillWidth: true
                            text: screen.model.codeHint
                            variant: "small"
                            color: Theme.inkMuted
                            wrapMode: Text.WordWrap
                        }
                    }

                    Card {
                        objectName: "signIn.schoolCard"
                        visible: screen.model.codeState === "ok"
                        Layout.fillWidth: true
                        padding: Theme.space16
                        RowLayout {
                            width: parent.width
                            spacing: Theme.space12
                            Image {
                                visible: screen.model.schoolLogo.length > 0 && status !== Image.Error
                                source: screen.model.schoolLogo
                                Layout.preferredWidth: 40
                                Layout.preferredHeight: 40
                                fillMode: Image.PreserveAspectFit
                                asynchronous: true
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space4
                                UiText {
                                    objectName: "signIn.schoolName"
                                    Layout.fillWidth: true
                                    text: screen.model.schoolName
                                    variant: "bodyStrong"
                                    wrapMode: Text.WordWrap
                                }
                                UiText {
                                    text: screen.texts.t("signIn.schoolConfirm")
                                    variant: "small"
                                    color: Theme.inkMuted
                                }
                            }
                        }
                    }

                    PrimaryButton {
                        objectName: "signIn.next"
                        Layout.fillWidth: true
                        text: screen.texts.t("signIn.next")
                        enabled: screen.model.canContinue
                        onClicked: screen.model.next()
                    }
                }

                // Step 2: the credentials.
                ColumnLayout {
                    objectName: "signIn.step2"
                    visible: screen.model.step === 2
                    Layout.fillWidth: true
                    spacing: Theme.space16

                    FormTitle {
                        id: credentialsTitle
                        objectName: "signIn.title"
                        text: screen.texts.t("signIn.title")
                    }
                    TextField {
                        id: usernameField
                        objectName: "signIn.username"
                        Layout.fillWidth: true
                        label: screen.texts.t("signIn.username")
                        text: screen.model.username
                        errorText: screen.model.usernameError
                        enabled: !screen.model.busy
                        onTextEdited: screen.model.setUsername(text)
                        onAccepted: passwordField.input.forceActiveFocus()
                    }
                    TextField {
                        id: passwordField
                        objectName: "signIn.password"
                        Layout.fillWidth: true
                        label: screen.texts.t("signIn.password")
                        password: true
                        errorText: screen.model.passwordError
                        enabled: !screen.model.busy
                        onTextChanged: screen.model.setPassword(text)
                        onAccepted: screen.model.submit()
                    }
                    UiText {
                        objectName: "signIn.passwordHint"
                        visible: text.length > 0
                        text: screen.model.passwordHint
                        variant: "small"
                        color: Theme.inkMuted
                    }
                    PrimaryButton {
                        objectName: "signIn.submit"
                        Layout.fillWidth: true
                        text: screen.texts.t("signIn.submit")
                        busy: screen.model.busy
                        busyText: screen.texts.t("signIn.submitBusy")
                        onClicked: screen.model.submit()
                    }
                    RowLayout {
                        spacing: Theme.space8
                        UiText {
                            objectName: "signIn.notYourSchool"
                            text: screen.model.notYourSchool
                            variant: "small"
                            color: Theme.inkMuted
                        }
                        ActionButton {
                            objectName: "signIn.changeSchool"
                            kind: "ghost"
                            text: screen.texts.t("signIn.changeSchool")
                            onClicked: screen.model.changeSchool()
                        }
                    }
                }

                // Alerts sit after the button, so showing them does not move the fields.
                Banner {
                    objectName: "signIn.alert"
                    Layout.fillWidth: true
                    visible: screen.model.alertTitle.length > 0
                    kind: "danger"
                    title: screen.model.alertTitle
                    text: screen.model.alertText
                    actionText: screen.model.alertRetry ? screen.texts.t("retry")
                              : screen.model.studentAppAvailable ? screen.texts.t("signIn.openStudentApp") : ""
                    onActionTriggered: {
                        if (screen.model.alertRetry) screen.model.submit()
                        else if (screen.model.studentAppAvailable) screen.model.openStudentApp()
                    }
                }
                UiText {
                    objectName: "signIn.studentAppNote"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: screen.model.studentAppNote
                    variant: "small"
                    color: Theme.inkMuted
                    wrapMode: Text.WordWrap
                }
                Banner {
                    objectName: "signIn.notice"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    kind: screen.model.bannerTone
                    text: screen.model.banner
                }
                UiText {
                    objectName: "signIn.forgot"
                    Layout.fillWidth: true
                    visible: screen.model.step === 2
                    text: screen.texts.t("signIn.forgot")
                    variant: "small"
                    color: Theme.inkMuted
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
