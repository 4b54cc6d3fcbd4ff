import QtQuick
import Velinora.Ui
import Velinora.Frame

// The session read failed with nothing cached: the user stays on the route and may read again.
Rectangle {
    id: screen
    objectName: "bootError.screen"
    required property ScreenFrame frame
    color: Theme.canvas

    ErrorState {
        id: state
        objectName: "bootError.state"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 520)
        title: screen.frame.texts.t("bootErrorTitle")
        body: screen.frame.router.failure === "network" ? screen.frame.texts.t("bootErrorNetwork")
                                                        : screen.frame.texts.t("bootErrorServer")
        actionText: screen.frame.texts.t("retry")
        onActionTriggered: screen.frame.router.retrySessionRead()
    }

    Component.onCompleted: state.actionButton.forceActiveFocus()
}
