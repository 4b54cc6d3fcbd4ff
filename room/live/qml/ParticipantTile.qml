pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// One person on the video wall: the camera's video when received (initials otherwise), the name,
// the microphone when it is off, the quality bars, and "Chỉ còn tiếng" when the camera is on but
// its video is paused to keep the sound. A ring shows who speaks.
Rectangle {
    id: tile
    required property string identity
    required property string name
    required property string initials
    required property bool isLocal
    required property bool micOn
    required property bool camOn
    required property string videoTrack
    required property int bars
    required property bool audioOnly
    required property bool speaking
    property var texts: null
    // The video of the camera track, when something shows it (see VideoWall's videoDelegate).
    property Component video: null

    objectName: "tile." + identity
    radius: Theme.radiusCard
    color: "#2B2A3A"
    clip: true
    activeFocusOnTab: true
    Accessible.role: Accessible.Graphic
    Accessible.name: tile.name + (tile.micOn ? "" : ", " + (tile.texts ? tile.texts.t("tileMicOff") : ""))
                     + (tile.audioOnly ? ", " + (tile.texts ? tile.texts.t("audioOnly") : "") : "")

    Loader {
        id: videoLoader
        anchors.fill: parent
        active: tile.video !== null && tile.videoTrack.length > 0
        sourceComponent: tile.video
    }

    // Initials when there is no video to show.
    Rectangle {
        visible: !videoLoader.active
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.42
        height: width
        radius: width / 2
        color: Qt.hsla((tile.identity.length * 37 % 360) / 360, 0.45, 0.55, 1)
        Text {
            anchors.centerIn: parent
            text: tile.initials
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: parent.width * 0.38
            font.weight: Theme.weightSemiBold
        }
    }

    // Speaking.
    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: "transparent"
        border.width: tile.speaking ? 3 : 0
        border.color: "#4ADE80"
    }

    Rectangle {
        objectName: "tile.audioOnly." + tile.identity
        visible: tile.audioOnly
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: Theme.space8
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.55)
        implicitWidth: audioOnlyText.implicitWidth + 2 * Theme.space8
        implicitHeight: audioOnlyText.implicitHeight + Theme.space4
        Text {
            id: audioOnlyText
            anchors.centerIn: parent
            text: tile.texts ? tile.texts.t("audioOnly") : ""
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption
        }
    }

    // Name, microphone, bars.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 28
        color: Qt.rgba(0, 0, 0, 0.45)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.space8
            anchors.rightMargin: Theme.space8
            spacing: Theme.space4
            Icon {
                visible: !tile.micOn
                name: "mic-off"
                size: 14
                color: "#FCA5A5"
            }
            Text {
                objectName: "tile.name." + tile.identity
                Layout.fillWidth: true
                text: tile.isLocal && tile.texts ? tile.name + " · " + tile.texts.t("tileYou") : tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
            }
            Row {
                objectName: "tile.bars." + tile.identity
                visible: tile.bars > 0
                spacing: 2
                Layout.alignment: Qt.AlignVCenter
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        width: 3
                        height: 5 + index * 3
                        anchors.bottom: parent.bottom
                        radius: 1
                        color: index < tile.bars ? (tile.bars === 1 ? "#F87171" : tile.bars === 2 ? "#FBBF24" : "#4ADE80")
                                                 : Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }
    }
}
