import QtQuick
import QtQuick.Templates as T

// A labelled text field with a placeholder and an error line (red text and border). `label` is also
// the field's accessible name. With `password` the text is hidden and an eye button reveals it.
FocusScope {
    id: root
    property string label: ""
    property string placeholderText: ""
    property string errorText: ""
    property bool password: false
    property string revealLabel: "Hiện mật khẩu"
    property string hideLabel: "Ẩn mật khẩu"
    property alias text: input.text
    property alias readOnly: input.readOnly
    property alias maximumLength: input.maximumLength
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    property alias input: input
    property bool _revealed: false

    signal accepted()
    // The user changed the text (typing, pasting); not sent when a binding or script sets it.
    signal textEdited()

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: Theme.space8

        UiText {
            id: labelText
            width: parent.width
            visible: text.length > 0
            text: root.label
            variant: "small"
            font.weight: Theme.weightSemiBold
            color: root.enabled ? Theme.ink : Theme.disabledInk
            Accessible.ignored: true
        }

        Rectangle {
            id: frame
            width: parent.width
            height: 44
            radius: Theme.radiusControl
            color: root.enabled ? Theme.surface : Theme.canvas
            border.width: input.activeFocus || root.errorText.length > 0 ? 2 : 1
            border.color: root.errorText.length > 0 ? Theme.danger
                        : input.activeFocus ? Theme.accent
                        : hover.hovered ? Theme.lineStrong : Theme.line

            HoverHandler { id: hover }

            T.TextField {
                id: input
                anchors.fill: parent
                leftPadding: Theme.space12
                rightPadding: root.password ? Theme.space8 + revealButton.width : Theme.space12
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                focus: true
                color: root.enabled ? Theme.ink : Theme.disabledInk
                selectionColor: Theme.accentSoft
                selectedTextColor: Theme.ink
                placeholderTextColor: Theme.inkMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                echoMode: root.password && !root._revealed ? TextInput.Password : TextInput.Normal
                background: null
                onAccepted: root.accepted()
                onTextEdited: root.textEdited()

                Accessible.name: root.label.length > 0 ? root.label : root.placeholderText
                Accessible.description: root.errorText

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: input.leftPadding
                    anchors.rightMargin: input.rightPadding
                    verticalAlignment: Text.AlignVCenter
                    visible: input.length === 0 && input.preeditText.length === 0
                    text: root.placeholderText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: input.font
                    color: Theme.inkMuted
                    Accessible.ignored: true
                }
            }

            IconButton {
                id: revealButton
                visible: root.password
                anchors.right: parent.right
                anchors.rightMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                diameter: 40
                iconName: root._revealed ? "eye-off" : "eye"
                text: root._revealed ? root.hideLabel : root.revealLabel
                focusPolicy: Qt.TabFocus
                onClicked: root._revealed = !root._revealed
            }

            FocusRing {
                shown: input.activeFocus && input.focusReason !== Qt.MouseFocusReason
                controlRadius: Theme.radiusControl
            }
        }

        Row {
            id: errorLine
            width: parent.width
            visible: root.errorText.length > 0
            spacing: Theme.space8
            Icon {
                id: errorIcon
                name: "circle-alert"
                size: 16
                color: Theme.danger
                y: 4
            }
            UiText {
                width: parent.width - errorIcon.width - parent.spacing
                text: root.errorText
                variant: "small"
                color: Theme.danger
                Accessible.role: Accessible.AlertMessage
            }
        }
    }
}
