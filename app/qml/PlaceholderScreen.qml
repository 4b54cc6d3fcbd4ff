import QtQuick
import Velinora.Ui

// A route whose screen is not built yet: names the route instead of failing.
Rectangle {
    objectName: "placeholder.screen"
    color: Theme.canvas
    property string path: ""
    Text {
        objectName: "placeholder.path"
        anchors.centerIn: parent
        text: parent.path
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        color: Theme.inkMuted
    }
}
