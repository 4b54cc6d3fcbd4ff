import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame

// The quiz routes for a viewer who may not author quizzes: why, and the way home.
Rectangle {
    id: screen
    objectName: "quizGate.screen"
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
                objectName: "quizGate.state"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space48, 520)
                iconName: "lock"
                title: screen.frame.texts.t("quizGateTitle")
                body: screen.frame.texts.t("quizGateText")
                actionText: screen.frame.texts.t("backToMyClasses")
                onActionTriggered: screen.frame.home()
            }
        }
    }

    Component.onCompleted: state.actionButton.forceActiveFocus()
}
