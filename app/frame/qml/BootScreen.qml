import QtQuick
import Velinora.Ui
import Velinora.Frame

// Shown while a route waits: the logo, eight breathing dots and the loading line. It holds the
// window's boot cover while it shows; under the cover it keeps the logo's place without drawing
// it. Shown too long, it turns slow (the cover's controller decides): the slow line and
// "Thử lại" appear below.
Rectangle {
    id: boot
    objectName: "boot.screen"
    color: Theme.canvas
    required property ScreenFrame frame
    readonly property string message: frame.texts.t("bootLoading")
    // "Mở lâu hơn bình thường — kiểm tra mạng rồi bấm Thử lại." and "Thử lại".
    readonly property string slowMessage: frame.texts.t("bootSlow")
    readonly property string retryText: frame.texts.t("retry")
    // The window's boot cover; it goes with the frame.
    readonly property BootCoverController cover: frame.bootCover

    readonly property bool slow: cover ? cover.slow : false
    readonly property bool underCover: cover ? cover.phase === "covering" : false
    property var _heldBy: null
    property int _holdId: -1

    // Holds the cover while shown, and lets it go when hidden or when the cover is replaced.
    function _follow() {
        const wanted = visible && cover ? cover : null
        if (_heldBy === wanted) return
        _letGo()
        _heldBy = wanted
        _holdId = wanted ? wanted.bootScreenShown() : -1
    }
    // A controller already destroyed (the window's session went first) has nothing to release.
    function _letGo() {
        if (_heldBy && typeof _heldBy.bootScreenHidden === "function") _heldBy.bootScreenHidden(_holdId)
        _heldBy = null
        _holdId = -1
    }
    onCoverChanged: _follow()
    onVisibleChanged: _follow()
    Component.onCompleted: _follow()
    Component.onDestruction: _letGo()

    Column {
        id: content
        anchors.centerIn: parent
        spacing: Theme.space32

        Logo {
            objectName: "boot.logo"
            anchors.horizontalCenter: parent.horizontalCenter
            markSize: 72
            opacity: boot.underCover ? 0 : 1
            Behavior on opacity {
                enabled: !Theme.reducedMotion
                NumberAnimation { duration: Theme.motionSlow; easing.type: Theme.easing }
            }
        }

        // The dots keep their place under the cover; they appear (and breathe) once it leaves.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: dots.implicitWidth
            height: dots.implicitHeight

            Row {
                id: dots
                objectName: "boot.dots"
                spacing: Theme.space8
                opacity: boot.underCover ? 0 : 1
                visible: opacity > 0
                Behavior on opacity {
                    enabled: !Theme.reducedMotion
                    NumberAnimation { duration: Theme.motionSlow; easing.type: Theme.easing }
                }
                Repeater {
                    model: 8
                    Rectangle {
                        id: dot
                        objectName: "boot.dot"
                        required property int index
                        width: 10; height: 10; radius: 5
                        color: Theme.accent
                        opacity: Theme.reducedMotion ? 0.7 : 0.25
                        SequentialAnimation on opacity {
                            running: !Theme.reducedMotion && dot.visible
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

    // Below the loading line, so the logo stays where it was when the slow state appears.
    Column {
        objectName: "boot.slow"
        anchors.top: content.bottom
        anchors.topMargin: Theme.space24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(boot.width - 2 * Theme.space48, 440)
        spacing: Theme.space16
        visible: boot.slow

        UiText {
            objectName: "boot.slowMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: boot.slowMessage
            color: Theme.inkMuted
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        PrimaryButton {
            objectName: "boot.retry"
            anchors.horizontalCenter: parent.horizontalCenter
            text: boot.retryText
            iconName: "refresh-cw"
            onClicked: boot.frame.reload()
        }
    }
}
