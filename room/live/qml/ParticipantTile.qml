pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtMultimedia
import Velinora.Ui
import Velinora.Room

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
    // The class's media: texts, and the video of the tile's track.
    property LiveMedia media: null

    objectName: "tile." + identity
    radius: Theme.radiusCard
    color: "#2B2A3A"
    clip: true
    activeFocusOnTab: true
    Accessible.role: Accessible.Graphic
    Accessible.name: tile.name + (tile.micOn ? "" : ", " + (tile.media ? tile.media.t("tileMicOff") : ""))
                     + (tile.audioOnly ? ", " + (tile.media ? tile.media.t("audioOnly") : "") : "")

    // The camera's video, drawn only while the tile shows a track.
    VideoOutput {
        id: videoOut
        objectName: "tile.video." + tile.identity
        anchors.fill: parent
        visible: tile.videoTrack.length > 0
        fillMode: VideoOutput.PreserveAspectCrop
        property string attached: ""
        function follow() {
            if (!tile.media) return
            if (videoOut.attached.length > 0 && videoOut.attached !== tile.videoTrack) {
                tile.media.detachVideo(videoOut.attached, videoOut.videoSink)
                videoOut.attached = ""
            }
            if (tile.videoTrack.length > 0) {
                tile.media.attachVideo(tile.videoTrack, videoOut.videoSink, Math.round(videoOut.width), Math.round(videoOut.height))
                videoOut.attached = tile.videoTrack
            }
        }
        onWidthChanged: videoOut.follow()
        onHeightChanged: videoOut.follow()
        Component.onCompleted: videoOut.follow()
        Component.onDestruction: if (tile.media && videoOut.attached.length > 0) tile.media.detachVideo(videoOut.attached, videoOut.videoSink)
    }
    onVideoTrackChanged: videoOut.follow()

    // Initials when there is no video to show.
    Rectangle {
        visible: tile.videoTrack.length === 0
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
            text: tile.media ? tile.media.t("audioOnly") : ""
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
                text: tile.isLocal && tile.media ? tile.name + " · " + tile.media.t("tileYou") : tile.name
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
                height: 11
                Layout.alignment: Qt.AlignVCenter
                Repeater {
                    model: 3
                    Rectangle {
                        required property int index
                        width: 3
                        height: 5 + index * 3
                        // Bottom-aligned in the row (11 px high: the tallest bar).
                        y: 11 - height
                        radius: 1
                        color: index < tile.bars ? (tile.bars === 1 ? "#F87171" : tile.bars === 2 ? "#FBBF24" : "#4ADE80")
                                                 : Qt.rgba(1, 1, 1, 0.3)
                    }
                }
            }
        }
    }
}
