import QtQuick
import Velinora.Ui

// Shown while the window starts: the logo, three breathing dots and the loading line.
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
            spacing: Theme.space12
            Repeater {
                model: 3
                Rectangle {
                    id: dot
                    required property int index
                    width: 12; height: 12; radius: 6
                    color: Theme.accent
                    opacity: Theme.reducedMotion ? 0.7 : 0.25
                    scale: 1.0
                    SequentialAnimation on opacity {
                        running: !Theme.reducedMotion
                        loops: Animation.Infinite
                        PauseAnimation { duration: dot.index * 180 }
                        NumberAnimation { to: 1.0; duration: 540; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 0.25; duration: 540; easing.type: Easing.InOutSine }
                        PauseAnimation { duration: (2 - dot.index) * 180 }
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
