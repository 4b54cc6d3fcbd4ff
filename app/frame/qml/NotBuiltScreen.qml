import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame

// A route whose screen this version does not have yet: it says which screen it is (the route's
// title) and offers the way back and "Về Lớp của tôi", never a dead end.
Rectangle {
    id: screen
    objectName: "notBuilt.screen"
    required property ScreenFrame frame
    color: Theme.canvas

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        FrameTopBar { frame: screen.frame; Layout.fillWidth: true }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState {
                id: state
                objectName: "notBuilt.state"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space48, 520)
                iconName: "settings"
                title: screen.frame.screenTitle
                body: screen.frame.texts.t("notBuiltText")
                actionText: screen.frame.texts.t("backToMyClasses")
                onActionTriggered: screen.frame.home()
            }
        }
    }

    Component.onCompleted: state.actionButton.forceActiveFocus()
}
