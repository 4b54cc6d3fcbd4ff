import QtQuick
import QtQuick.Layouts

// An inline notice across a screen or panel. kind: "info", "warning", "danger", "success".
// Optional title, an action button (`actionText`) and a dismiss button (`dismissible`).
Rectangle {
    id: root
    property string kind: "info"
    property string title: ""
    property string text: ""
    property string actionText: ""
    property bool actionBusy: false
    property string actionBusyText: ""
    property bool dismissible: false
    property string dismissLabel: "Đóng"
    property alias actionButton: actionButton

    signal actionTriggered()
    signal dismissed()

    readonly property color _tone: kind === "warning" ? Theme.warning
                                 : kind === "danger" ? Theme.danger
                                 : kind === "success" ? Theme.success : Theme.accent
    readonly property string _icon: kind === "warning" ? "triangle-alert"
                                  : kind === "danger" ? "circle-alert"
                                  : kind === "success" ? "circle-check" : "info"

    implicitWidth: 480
    implicitHeight: layout.implicitHeight + 2 * Theme.space12
    radius: Theme.radiusCard
    color: kind === "warning" ? Theme.warningSoft
         : kind === "danger" ? Theme.dangerSoft
         : kind === "success" ? Theme.successSoft : Theme.infoSoft
    border.width: 1
    border.color: Qt.rgba(_tone.r, _tone.g, _tone.b, 0.28)

    Accessible.role: kind === "warning" || kind === "danger" ? Accessible.AlertMessage : Accessible.StaticText
    Accessible.name: title.length > 0 ? title + ". " + text : text

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: Theme.space16
        anchors.rightMargin: root.dismissible ? Theme.space4 : Theme.space16
        anchors.topMargin: Theme.space12
        anchors.bottomMargin: Theme.space12
        spacing: Theme.space12

        Icon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: root._icon
            size: 22
            color: root._tone
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.space4
            UiText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.title
                variant: "bodyStrong"
                Accessible.ignored: true
            }
            UiText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: root.text
                Accessible.ignored: true
            }
        }

        SecondaryButton {
            id: actionButton
            Layout.alignment: Qt.AlignVCenter
            visible: root.actionText.length > 0
            text: root.actionText
            busy: root.actionBusy
            busyText: root.actionBusyText
            onClicked: root.actionTriggered()
        }

        IconButton {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: -Theme.space8
            visible: root.dismissible
            iconName: "x"
            text: root.dismissLabel
            onClicked: root.dismissed()
        }
    }
}
