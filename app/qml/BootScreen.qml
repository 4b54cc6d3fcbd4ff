import QtQuick
import Velinora.Ui

// Shown while the window starts: the logo, eight breathing dots and the loading line.
Rectangle {
    id: boot
    objectName: "boot.screen"
    color: Theme.canvas
    property string message: ""

    Column {
        anchors.centerIn: parent
        spacing: Theme.space32

        Logo {
            anchors.horizontalCenter: parent.horizontalCenter
            markSize: 72
        }

        Row {
            id: dots
            objectName: "boot.dots"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.space8
            Repeater {
                model: 8
                Rectangle {
                    id: dot
                    objectName: "boot.dot"
                    required property int index
                    width: 10; height: 10; radius: 5
                    color: Theme.accent
                    opacity: Theme.reducedMotion ? 0.7 : 0.25
                    scale: 1.0
                    SequentialAnimation on opacity {
                        running: !Theme.reducedMotion
                        loops: Animation.Infinite
                        // A wave that runs along the row and back to rest, 1.8 s a cycle.
                        PauseAnimation { duration: dot.index * 90 }
                        NumberAnimation { to: 1.0; duration: 450; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 0.25; duration: 450; easing.type: Easing.InOutSine }
                        PauseAnimation { duration: (7 - dot.index) * 90 + 270 }
                    }
                }
            }
        }

        Text {
            objectName: "boot.message"
            anchors.horizontalCenter: parent.horizontalCenter
            text: boot.message
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            lineHeight: 1.4
            color: Theme.inkMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
