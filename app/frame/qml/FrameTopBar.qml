import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Frame

// The top bar of the frame's own screens: the way back through the history, and the title.
Rectangle {
    id: bar
    required property ScreenFrame frame
    property string title: frame.screenTitle

    implicitHeight: 64
    color: Theme.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.space16
        anchors.rightMargin: Theme.space24
        spacing: Theme.space12

        FrameBackButton { frame: bar.frame }

        UiText {
            objectName: "frameTopBar.title"
            Layout.fillWidth: true
            text: bar.title
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
