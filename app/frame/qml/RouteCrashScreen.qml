import QtQuick
import Velinora.Ui
import Velinora.Frame

// Drawn instead of a screen that failed while it was being drawn: what happened, and "Tải lại",
// which rebuilds the window's session (a class in progress goes on; the teacher comes back to it).
Rectangle {
    id: crash
    objectName: "routeCrash.screen"
    required property ScreenFrame frame
    readonly property Texts texts: frame.texts
    property bool _reloading: false

    color: Theme.canvas

    // Nothing of the broken screen underneath is reachable.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }

    ErrorState {
        id: crashState
        objectName: "routeCrash.state"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 520)
        title: crash.texts.t("routeCrashTitle")
        body: crash.texts.t("routeCrashText")
        actionText: crash.texts.t("reload")
        actionBusy: crash._reloading
        onActionTriggered: {
            if (crash._reloading) return
            // "Tải lại": the window restarts its session. Asked once; further presses are ignored.
            crash._reloading = true
            crash.frame.reload()
        }
    }

    Component.onCompleted: crashState.actionButton.forceActiveFocus()
}
