import QtQuick
import Velinora.Ui
import Velinora.Frame

// An address the application does not know.
Rectangle {
    id: screen
    objectName: "notFound.screen"
    required property ScreenFrame frame
    color: Theme.canvas

    FrameBackButton {
        frame: screen.frame
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.space16
    }

    EmptyState {
        id: state
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * Theme.space48, 520)
        iconName: "search"
        title: screen.frame.texts.t("notFoundTitle")
        body: screen.frame.texts.t("notFoundText")
        actionText: screen.frame.texts.t("backToMyClasses")
        onActionTriggered: screen.frame.home()
    }

    Component.onCompleted: state.actionButton.forceActiveFocus()
}
