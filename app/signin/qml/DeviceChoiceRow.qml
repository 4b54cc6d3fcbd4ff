import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velinora.Ui

// One device in the device-limit list, a radio choice: the device's icon, title and note (the
// note wraps: it can name two times), and the radio mark. While the device is being signed out
// the note says so beside a spinner. Looks and behaves like the kit's ListRow.
T.ItemDelegate {
    id: row
    property string title: ""
    property string note: ""
    property bool tablet: false
    property bool selected: false
    property bool signingOut: false
    property string signingOutText: ""

    readonly property string _subtitle: signingOut ? signingOutText : note

    highlighted: selected
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 360
    implicitHeight: Math.max(64, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.space16
    rightPadding: Theme.space16
    topPadding: Theme.space12
    bottomPadding: Theme.space12
    spacing: Theme.space12

    Accessible.role: Accessible.RadioButton
    Accessible.name: _subtitle.length > 0 ? title + ", " + _subtitle : title
    Accessible.checkable: true
    Accessible.checked: selected

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            row.clicked()
        }
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: row.spacing

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            radius: Theme.radiusControl
            color: row.selected ? Theme.surface : Theme.canvas
            Icon {
                anchors.centerIn: parent
                name: row.tablet ? "tablet" : "monitor"
                size: 22
                color: row.selected ? Theme.accent : Theme.inkMuted
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0
            UiText {
                Layout.fillWidth: true
                text: row.title
                variant: "bodyStrong"
                elide: Text.ElideRight
                wrapMode: Text.NoWrap
                Accessible.ignored: true
            }
            UiText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row._subtitle
                variant: "small"
                color: Theme.inkMuted
                Accessible.ignored: true
            }
        }

        Item {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            Layout.alignment: Qt.AlignVCenter
            LoadingIndicator {
                anchors.centerIn: parent
                visible: row.signingOut
                size: 20
            }
            // The radio mark.
            Rectangle {
                anchors.fill: parent
                visible: !row.signingOut
                radius: 10
                color: Theme.surface
                border.width: row.selected ? 2 : 1
                border.color: row.selected ? Theme.accent : Theme.lineStrong
                Rectangle {
                    anchors.centerIn: parent
                    visible: row.selected
                    width: 10
                    height: 10
                    radius: 5
                    color: Theme.accent
                }
            }
        }
    }

    background: Rectangle {
        radius: Theme.radiusControl
        color: row.selected ? Theme.accentSoft
             : row.down ? Theme.pressedFill
             : row.hovered ? Theme.hoverFill : "transparent"
        Behavior on color { enabled: !Theme.reducedMotion; ColorAnimation { duration: Theme.motionFast; easing.type: Theme.easing } }

        Rectangle {
            visible: row.selected
            width: 3
            radius: 1.5
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.space8
            anchors.bottomMargin: Theme.space8
            color: Theme.accent
        }

        FocusRing {
            shown: row.visualFocus
            inset: true
            controlRadius: Theme.radiusControl
        }
    }
}
