import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window

// One row of a list: a leading image, icon or avatar (initials), a title and subtitle, and
// trailing content given as children. The image (a school's logo, say) shows once it has loaded;
// while it loads, when there is none or when it fails, the initials or the icon stand in for it.
// Hover, pressed, selected and keyboard focus each read clearly.
T.ItemDelegate {
    id: row
    property string title: ""
    property string subtitle: ""
    property string iconName: ""
    property string initials: ""
    property string imageSource: ""
    property color avatarColor: Theme.accentSoft
    property bool selected: false
    default property alias trailing: trailingRow.data

    text: title
    highlighted: selected
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 360
    implicitHeight: Math.max(subtitle.length > 0 ? 64 : 52, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.space16
    rightPadding: Theme.space16
    topPadding: Theme.space8
    bottomPadding: Theme.space8
    spacing: Theme.space12

    Accessible.role: Accessible.ListItem
    Accessible.name: subtitle.length > 0 ? title + ", " + subtitle : title
    Accessible.selected: selected

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            row.clicked()
        }
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: row.spacing

        Rectangle {
            id: leading
            readonly property bool imageShown: leadingImage.status === Image.Ready
            visible: imageShown || row.initials.length > 0 || row.iconName.length > 0
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            Layout.alignment: Qt.AlignVCenter
            radius: row.initials.length > 0 ? 20 : Theme.radiusControl
            color: row.initials.length > 0 && !imageShown ? row.avatarColor : (row.selected ? Theme.surface : Theme.canvas)
            Image {
                id: leadingImage
                objectName: "listRow.image"
                anchors.fill: parent
                anchors.margins: 4
                visible: leading.imageShown
                source: row.imageSource
                sourceSize.width: Math.ceil(80 * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(80 * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                smooth: true
                Accessible.ignored: true
            }
            Text {
                anchors.centerIn: parent
                visible: row.initials.length > 0 && !leading.imageShown
                text: row.initials
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontSmall
                font.weight: Theme.weightSemiBold
                color: Theme.ink
            }
            Icon {
                objectName: "listRow.icon"
                anchors.centerIn: parent
                visible: row.initials.length === 0 && !leading.imageShown
                name: row.iconName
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
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: row.enabled ? Theme.ink : Theme.disabledInk
                Accessible.ignored: true
            }
            UiText {
                Layout.fillWidth: true
                visible: text.length > 0
                text: row.subtitle
                variant: "small"
                wrapMode: Text.NoWrap
                elide: Text.ElideRight
                color: row.enabled ? Theme.inkMuted : Theme.disabledInk
                Accessible.ignored: true
            }
        }

        Row {
            id: trailingRow
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.space8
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
