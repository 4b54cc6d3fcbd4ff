pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velinora.Ui
import Velinora.Entry

// The lobby in the room's top bar: the warning pill "2 em đang chờ" with its one button beside it
// ("Cho vào" for one student, "Cho vào tất cả" for several), and the pop-up "Phòng chờ" the pill
// opens with a row and a "Cho vào" per waiting student. Shown only while someone waits.
RowLayout {
    id: root
    required property LobbyController lobby
    required property var texts
    readonly property bool _busy: root.lobby.admitting
    readonly property bool _locked: root.lobby.admitting || root.lobby.offline

    objectName: "lobby.pill"
    visible: root.lobby.waiting > 0 || popup.opened
    spacing: Theme.space8

    T.AbstractButton {
        id: pill
        objectName: "lobby.pillButton"
        implicitWidth: pillRow.implicitWidth + 2 * Theme.space12
        implicitHeight: 32
        Accessible.role: Accessible.Button
        Accessible.name: root.lobby.pillText
        Accessible.description: root.texts.t("waitingRoom")
        activeFocusOnTab: true
        onClicked: popup.opened ? popup.close() : popup.open()

        background: Rectangle {
            radius: height / 2
            color: pill.down ? Qt.darker(Theme.warningSoft, 1.06) : Theme.warningSoft
            border.width: 1
            border.color: Qt.rgba(Theme.warning.r, Theme.warning.g, Theme.warning.b, 0.35)
            FocusRing {
                shown: pill.visualFocus
                controlRadius: parent.radius
            }
        }
        contentItem: RowLayout { // qmllint disable deferred-property-id
            id: pillRow
            spacing: Theme.space8
            Icon {
                name: "users"
                size: 16
                color: Theme.warning
            }
            UiText {
                objectName: "lobby.pillText"
                variant: "small"
                font.weight: Theme.weightSemiBold
                color: Theme.warning
                wrapMode: Text.NoWrap
                text: root.lobby.pillText
            }
        }
    }

    PrimaryButton {
        objectName: "lobby.admitShown"
        visible: root.lobby.waiting > 0
        text: root.lobby.pillAction
        Accessible.name: text
        enabled: !root._locked
        busy: root._busy
        busyText: root.texts.t("admitting")
        onClicked: root.lobby.admitShown()
    }

    Connections {
        target: root.lobby
        function onShowPopup() { popup.open() }
    }

    T.Popup {
        id: popup
        objectName: "lobby.popup"
        // Presses on the pill belong to the pill (it toggles); presses anywhere else close.
        parent: pill
        y: pill.height + Theme.space8
        // Right-aligned under the pill, so it never runs off the window on the right.
        x: pill.width - width
        width: Math.min(480, (T.Overlay.overlay ? T.Overlay.overlay.width : 480) - 2 * Theme.space16)
        padding: Theme.space16
        focus: true
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
        implicitHeight: Math.min(480, content.implicitHeight + topPadding + bottomPadding)
        // Escape returns to the pill (and closes nothing else).
        onClosed: if (root.visible) pill.forceActiveFocus(Qt.TabFocusReason)
        onOpened: root.lobby.clearError()

        background: Item {
            Elevation {
                anchors.fill: parent
                radius: Theme.radiusCard
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusCard
                color: Theme.surface
            }
        }

        contentItem: FocusScope { // qmllint disable deferred-property-id
            focus: true
            Accessible.role: Accessible.Dialog
            Accessible.name: root.texts.t("waitingRoom")
            ColumnLayout {
                id: content
                anchors.fill: parent
                spacing: Theme.space8
                UiText {
                    variant: "bodyStrong"
                    text: root.texts.t("waitingRoom")
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Banner {
                    objectName: "lobby.offline"
                    Layout.fillWidth: true
                    visible: root.lobby.offline
                    kind: "warning"
                    text: root.texts.t("waitingDisabled")
                }
                Banner {
                    objectName: "lobby.error"
                    Layout.fillWidth: true
                    visible: root.lobby.error.length > 0
                    kind: "danger"
                    text: root.lobby.error
                }
                Repeater {
                    model: root.lobby.rows
                    delegate: ListRow {
                        id: row
                        required property var modelData
                        required property int index
                        objectName: "lobby.row." + index
                        Layout.fillWidth: true
                        title: modelData.fullName
                        initials: modelData.initials
                        subtitle: [modelData.waited, modelData.otherDevice ? root.texts.t("otherDev") : "",
                                   modelData.leftApp].filter(s => s.length > 0).join(" · ")
                        focusPolicy: Qt.NoFocus
                        Accessible.name: title + ", " + subtitle
                        SecondaryButton {
                            objectName: "lobby.admit." + row.index
                            text: root.texts.t("admit")
                            Accessible.name: text + " " + row.modelData.fullName
                            enabled: !root._locked
                            busy: row.modelData.admitting
                            busyText: root.texts.t("admitting")
                            onClicked: root.lobby.admit(row.modelData.id)
                        }
                    }
                }
            }
        }
    }
}
