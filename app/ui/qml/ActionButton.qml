import QtQuick
import QtQuick.Templates as T

// The kit's button. kind: "primary" (the one main action of a screen), "secondary", "danger"
// (destructive), "ghost" (quiet, text only). While `busy` it shows a spinner and `busyText`
// ("Đang đăng nhập…") and ignores presses.
T.Button {
    id: control
    property string kind: "primary"
    property bool busy: false
    property string busyText: ""
    property string iconName: ""
    // Puts the icon after the text ("Xem ›").
    property bool iconTrailing: false

    readonly property bool _filled: kind === "primary" || kind === "danger"
    readonly property string _shownText: busy && busyText.length > 0 ? busyText : text
    readonly property color _fill: {
        if (!enabled) return _filled ? Theme.disabledFill : (kind === "ghost" ? "transparent" : Theme.surface)
        if (kind === "primary") return down ? Theme.accentPressed : hovered && !busy ? Theme.accentHover : Theme.accent
        if (kind === "danger") return down ? Theme.dangerPressed : hovered && !busy ? Theme.dangerHover : Theme.danger
        if (kind === "ghost") return down ? Theme.pressedFill : hovered && !busy ? Theme.accentSoft : "transparent"
        return down ? Theme.pressedFill : hovered && !busy ? Theme.hoverFill : Theme.surface
    }
    readonly property color _ink: {
        if (!enabled) return Theme.disabledInk
        if (_filled) return Theme.inkOnFill
        if (kind === "ghost") return Theme.accent
        return Theme.ink
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.controlHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: kind === "ghost" ? Theme.space12 : Theme.space16
    rightPadding: leftPadding
    topPadding: Theme.space8
    bottomPadding: Theme.space8
    spacing: Theme.space8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontBody
    font.weight: Theme.weightSemiBold

    Accessible.name: _shownText

    // Enter and Return press the focused button too; nothing gets through while busy.
    Keys.onPressed: (event) => {
        if (control.busy) {
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            control.clicked()
        }
    }
    Keys.onReleased: (event) => { if (control.busy) event.accepted = true }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: control.spacing
            layoutDirection: control.iconTrailing && !control.busy ? Qt.RightToLeft : Qt.LeftToRight
            LoadingIndicator {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.busy
                size: 18
                color: control._ink
            }
            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !control.busy && control.iconName.length > 0
                name: control.iconName
                size: 20
                color: control._ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control._shownText
                textFormat: Text.PlainText
                font: control.font
                color: control._ink
                visible: text.length > 0
            }
        }
    }

    background: Rectangle {
        implicitWidth: 96
        implicitHeight: Theme.controlHeight
        radius: Theme.radiusControl
        color: control._fill
        border.width: control.kind === "secondary" ? 1 : 0
        border.color: control.enabled ? Theme.lineStrong : Theme.line
        Behavior on color { enabled: !Theme.reducedMotion; ColorAnimation { duration: Theme.motionFast; easing.type: Theme.easing } }

        FocusRing {
            shown: control.visualFocus
            controlRadius: Theme.radiusControl
        }
    }

    // Swallows pointer presses while busy, without the disabled look.
    MouseArea {
        anchors.fill: parent
        enabled: control.busy
        visible: control.busy
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        cursorShape: Qt.BusyCursor
    }
}
