pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame
import Velinora.SignIn

// Device limit: the school banner on the left; on the right the machine in hand, the other
// machines to choose one from, and the button that signs the chosen one out.
Rectangle {
    id: screen
    objectName: "deviceLimit.screen"
    required property ScreenFrame frame
    required property DeviceLimitModel model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    function focusFirstDevice() {
        const first = devices.itemAt(0)
        if (!first) return
        first.forceActiveFocus()
        pane.reveal(first)
    }
    Connections {
        target: screen.model
        function onFocusRequested(field) { if (field === "device0") Qt.callLater(screen.focusFirstDevice) } // qmllint disable type
    }
    // The screen opens on its title.
    Component.onCompleted: Qt.callLater(function() { title.forceActiveFocus() }) // qmllint disable type

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SchoolBannerPanel {
            objectNamePrefix: "deviceLimit"
            Layout.fillHeight: true
            Layout.preferredWidth: Math.round(screen.width * 0.42)
            model: screen.model.schoolBanner
            heroText: screen.texts.t("deviceLimit.heroText")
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
                    objectName: "deviceLimit.title"
                    Layout.fillWidth: true
                    text: screen.model.title
                }
                UiText {
                    Layout.fillWidth: true
                    text: screen.texts.t("deviceLimit.subtitle")
                    color: Theme.inkMuted
                }
            }

            Card {
                objectName: "deviceLimit.list"
                Layout.fillWidth: true
                implicitHeight: list.implicitHeight + 2 * padding
                padding: Theme.space8

                Column {
                    id: list
                    width: parent.width
                    spacing: Theme.space4
                    Accessible.role: Accessible.List

                    // The machine in hand: shown first, not selectable.
                    Item {
                        objectName: "deviceLimit.current"
                        width: parent.width
                        height: 64
                        Accessible.role: Accessible.StaticText
                        Accessible.name: screen.texts.t("deviceLimit.currentTitle") + ", "
                                         + screen.texts.t("deviceLimit.currentNote")
                        Row {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: Theme.space16
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: Theme.space12
                            Rectangle {
                                width: 40
                                height: 40
                                radius: Theme.radiusControl
                                color: Theme.accentSoft
                                Icon {
                                    anchors.centerIn: parent
                                    name: "laptop"
                                    size: 22
                                    color: Theme.accent
                                }
                            }
                            Column {
                                width: parent.width - 40 - parent.spacing
                                anchors.verticalCenter: parent.verticalCenter
                                UiText {
                                    width: parent.width
                                    text: screen.texts.t("deviceLimit.currentTitle")
                                    variant: "bodyStrong"
                                    Accessible.ignored: true
                                }
                                UiText {
                                    width: parent.width
                                    text: screen.texts.t("deviceLimit.currentNote")
                                    variant: "small"
                                    color: Theme.inkMuted
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.line
                    }

                    Repeater {
                        id: devices
                        model: screen.model.devices
                        DeviceChoiceRow {
                            id: deviceRow
                            required property var modelData
                            required property int index
                            objectName: "deviceLimit.device" + index
                            width: parent ? parent.width : 0
                            title: deviceRow.modelData.title
                            note: deviceRow.modelData.note
                            tablet: deviceRow.modelData.tablet
                            enabled: !screen.model.ticketUsed
                            selected: screen.model.chosenId === deviceRow.modelData.id
                            signingOut: deviceRow.selected && screen.model.busy
                            signingOutText: screen.texts.t("deviceLimit.rowBusy")
                            onClicked: screen.model.choose(deviceRow.modelData.id)
                            onActiveFocusChanged: if (activeFocus) pane.reveal(deviceRow)
                        }
                    }
                }
            }

            UiText {
                objectName: "deviceLimit.chooseFirst"
                Layout.fillWidth: true
                visible: screen.model.chooseFirst
                text: screen.texts.t("deviceLimit.chooseFirst")
                variant: "bodyStrong"
                color: Theme.danger
                Accessible.role: Accessible.AlertMessage
            }
            Banner {
                objectName: "deviceLimit.listChanged"
                Layout.fillWidth: true
                visible: screen.model.listChanged
                kind: "warning"
                text: screen.texts.t("deviceLimit.listChanged")
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space8
                PrimaryButton {
                    objectName: "deviceLimit.submit"
                    Layout.fillWidth: true
                    text: screen.texts.t("deviceLimit.submit")
                    enabled: !screen.model.ticketUsed
                    busy: screen.model.busy
                    busyText: screen.texts.t("deviceLimit.submitBusy")
                    onClicked: screen.model.submit()
                }
                ActionButton {
                    objectName: "deviceLimit.back"
                    Layout.fillWidth: true
                    kind: "ghost"
                    enabled: !screen.model.busy
                    text: screen.texts.t("deviceLimit.back")
                    onClicked: screen.model.back()
                }
            }

            // Alerts sit after the buttons, so showing them does not move the list.
            ColumnLayout {
                Layout.fillWidth: true
                visible: screen.model.alertTitle.length > 0
                spacing: Theme.space12
                Banner {
                    objectName: "deviceLimit.alert"
                    Layout.fillWidth: true
                    kind: "danger"
                    title: screen.model.alertTitle
                    text: screen.model.alertText
                }
                SecondaryButton {
                    objectName: "deviceLimit.backToSignIn"
                    Layout.fillWidth: true
                    visible: screen.model.ticketUsed
                    text: screen.texts.t("deviceLimit.backToSignIn")
                    onClicked: screen.model.back()
                }
            }
            UiText {
                objectName: "deviceLimit.help"
                Layout.fillWidth: true
                text: screen.texts.t("deviceLimit.help")
                variant: "small"
                color: Theme.inkMuted
                wrapMode: Text.WordWrap
            }
        }
    }
}
