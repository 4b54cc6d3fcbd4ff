import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velinora.Ui

// The confirmation dialog, driven by a ConfirmDialogModel: modal over a dimmed backdrop, the safe
// button first and focused, Escape as the safe choice, the action busy while it runs and an error
// line when it fails.
T.Popup {
    id: dialog
    property ConfirmDialogModel model: null

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(480, parent ? parent.width - 2 * Theme.space24 : 480)
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: Theme.space24
    modal: true
    dim: true
    focus: true
    closePolicy: T.Popup.NoAutoClose

    // Follows the model; a model already open before the dialog reached a window opens it on arrival.
    readonly property bool _wanted: model !== null && model.open && T.Overlay.overlay !== null
    on_WantedChanged: _wanted ? open() : close()
    Component.onCompleted: if (_wanted) open()

    // The safe choice takes keyboard focus, with its ring showing, once the popup is in the window.
    onOpened: Qt.callLater(() => { if (dialog.opened) safeButton.forceActiveFocus(Qt.TabFocusReason) }) // qmllint disable

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
        Behavior on opacity { NumberAnimation { duration: Theme.motionNormal; easing.type: Theme.easing } }
    }

    // No transition at all with reduced motion, so the dialog opens and closes in one step.
    enter: Theme.reducedMotion ? null : enterTransition
    exit: Theme.reducedMotion ? null : exitTransition

    Transition {
        id: enterTransition
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.motionNormal; easing.type: Theme.easing }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Theme.motionNormal; easing.type: Theme.easing }
    }
    Transition {
        id: exitTransition
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.motionFast; easing.type: Theme.easing }
    }

    background: Item {
        Elevation {
            anchors.fill: parent
            radius: Theme.radiusDialog
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusDialog
            color: Theme.surface
        }
    }

    contentItem: FocusScope { // qmllint disable deferred-property-id
        focus: true
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.model ? dialog.model.title : ""
        Accessible.description: dialog.model ? dialog.model.body : ""

        Keys.onEscapePressed: (event) => {
            event.accepted = true
            if (dialog.model) dialog.model.pressEscape()
        }

        ColumnLayout {
            id: content
            anchors.fill: parent
            spacing: Theme.space12

            UiText {
                objectName: "confirm.title"
                Layout.fillWidth: true
                text: dialog.model ? dialog.model.title : ""
                variant: "title"
            }
            UiText {
                objectName: "confirm.body"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.model ? dialog.model.body : ""
                color: Theme.inkMuted
            }
            RowLayout {
                objectName: "confirm.error"
                Layout.fillWidth: true
                visible: dialog.model !== null && dialog.model.errorText.length > 0
                spacing: Theme.space8
                Icon {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 4
                    name: "circle-alert"
                    size: 18
                    color: Theme.danger
                }
                UiText {
                    objectName: "confirm.errorText"
                    Layout.fillWidth: true
                    text: dialog.model ? dialog.model.errorText : ""
                    color: Theme.danger
                    Accessible.role: Accessible.AlertMessage
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Theme.space12
                spacing: Theme.space12
                Item { Layout.fillWidth: true }
                SecondaryButton {
                    id: safeButton
                    objectName: "confirm.safe"
                    text: dialog.model ? dialog.model.safeLabel : ""
                    enabled: dialog.model !== null && !dialog.model.running
                    onClicked: dialog.model.pressSafe()
                }
                ActionButton {
                    id: actionButton
                    objectName: "confirm.action"
                    kind: dialog.model && dialog.model.danger ? "danger" : "primary"
                    text: dialog.model ? dialog.model.actionLabel : ""
                    busy: dialog.model !== null && dialog.model.running
                    busyText: dialog.model ? dialog.model.busyLabel : ""
                    onClicked: dialog.model.pressAction()
                }
            }
        }
    }
}
