import QtQuick
import Velinora.Ui

// The full logo: the mark and the word "Velinora".
Row {
    id: logo
    property real markSize: 72
    spacing: Theme.space16
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velinora"

    Image {
        width: logo.markSize
        height: logo.markSize
        sourceSize.width: logo.markSize * 2
        sourceSize.height: logo.markSize * 2
        source: "logo-mark.svg"
        smooth: true
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: "Velinora"
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: logo.markSize * 0.62
        font.weight: Font.Bold
        font.letterSpacing: -0.5
        color: Theme.ink
        anchors.verticalCenter: parent.verticalCenter
    }
}
