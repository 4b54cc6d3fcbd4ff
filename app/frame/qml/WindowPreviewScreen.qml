import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame

// Development builds: opens a secondary window.
Rectangle {
    id: screen
    objectName: "windowPreview.screen"
    required property ScreenFrame frame
    required property WindowPreviewModel model
    color: Theme.canvas

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        FrameTopBar { frame: screen.frame; Layout.fillWidth: true }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            PrimaryButton {
                id: open
                objectName: "windowPreview.open"
                anchors.centerIn: parent
                text: "Mở cửa sổ phụ"
                iconName: "external-link"
                onClicked: screen.model.open()
            }
        }
    }
    Component.onCompleted: open.forceActiveFocus()
}
