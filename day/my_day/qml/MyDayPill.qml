import QtQuick
import Velinora.Ui

// A card's state pill: "live" (a red live dot), "soon" or "done".
Rectangle {
    id: pill
    property string text: ""
    property string tone: "soon"

    readonly property color _ink: tone === "live" ? Theme.danger : tone === "soon" ? Theme.accent : Theme.inkMuted
    implicitWidth: row.implicitWidth + 2 * Theme.space12
    implicitHeight: label.implicitHeight + Theme.space4
    radius: height / 2
    color: tone === "live" ? Theme.dangerSoft : tone === "soon" ? Theme.accentSoft : Theme.disabledFill
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.space8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.tone === "live"
            width: 8
            height: 8
            radius: 4
            color: Theme.danger
        }
        UiText {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            variant: "small"
            font.weight: Theme.weightSemiBold
            color: pill._ink
            Accessible.ignored: true
        }
    }
}
