import QtQuick
import QtQuick.Window
import Velinora.Ui
import Velinora.Frame

// The boot cover: the logo assembling over the whole window from the first frame until the first
// screen has data, so a start shows exactly one loading indicator. It tells its controller
// (BootCover) how long its entry and exit last and when the entry has ended; the controller
// decides when it leaves: "exiting" fades it out, "gone" removes it at once. The logo, the dots
// and the line sit exactly where the boot screen draws its own, so the hand-over does not jump.
Rectangle {
    id: cover
    objectName: "bootCover"
    // The window's BootCover controller.
    required property BootCoverController controller
    // The loading line, "Đang mở lớp học…".
    property string label: ""

    readonly property int entryDuration: Theme.reducedMotion ? 0 : 900
    readonly property int exitDuration: Theme.motionSlow
    readonly property string phase: controller ? controller.phase : "gone"
    property bool _entered: Theme.reducedMotion
    // A minimized window has nothing to wait for in the entry.
    readonly property bool _minimized: Window.visibility === Window.Minimized

    anchors.fill: parent
    z: 1000
    color: Theme.canvas
    visible: phase !== "gone"
    opacity: phase === "exiting" ? 0 : 1
    Behavior on opacity {
        enabled: !Theme.reducedMotion
        NumberAnimation { duration: cover.exitDuration; easing.type: Theme.easing }
    }

    Accessible.role: Accessible.Animation
    Accessible.name: label

    property BootCoverController _startedWith: null
    property bool _complete: false

    // Tells the controller about the entry and plays it, once per controller (the window's
    // session may bring a new one).
    function _start() {
        if (!controller || _startedWith === controller) return
        _startedWith = controller
        controller.setExitDuration(exitDuration)
        controller.entryStarted(entryDuration)
        if (entryDuration > 0) {
            _entered = false
            entry.restart()
        }
        if (_minimized) controller.pageHidden()
    }

    on_MinimizedChanged: if (_minimized && controller) controller.pageHidden()
    onControllerChanged: if (_complete) _start()
    Component.onCompleted: {
        _complete = true
        _start()
    }

    // The screen underneath is out of the pointer's reach while the cover shows.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => { wheel.accepted = true }
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.space32

        Logo {
            id: logo
            objectName: "bootCover.logo"
            anchors.horizontalCenter: parent.horizontalCenter
            markSize: 72
            opacity: cover._entered ? 1 : 0
        }

        Row {
            id: dots
            objectName: "bootCover.dots"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.space8
            opacity: cover._entered ? 1 : 0
            Repeater {
                model: 8
                Rectangle {
                    id: dot
                    required property int index
                    width: 10; height: 10; radius: 5
                    color: Theme.accent
                    opacity: Theme.reducedMotion ? 0.7 : 0.25
                    SequentialAnimation on opacity {
                        running: !Theme.reducedMotion && dot.visible
                        loops: Animation.Infinite
                        // The boot screen's wave: along the row and back to rest, 1.8 s a cycle.
                        PauseAnimation { duration: dot.index * 90 }
                        NumberAnimation { to: 1.0; duration: 450; easing.type: Easing.InOutSine }
                        NumberAnimation { to: 0.25; duration: 450; easing.type: Easing.InOutSine }
                        PauseAnimation { duration: (7 - dot.index) * 90 + 270 }
                    }
                }
            }
        }

        Text {
            id: line
            objectName: "bootCover.label"
            anchors.horizontalCenter: parent.horizontalCenter
            text: cover.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            lineHeight: 1.4
            color: Theme.inkMuted
            opacity: cover._entered ? 1 : 0
            Accessible.ignored: true
        }
    }

    // The entry: the logo settles into place, then the dots and the line appear.
    ParallelAnimation {
        id: entry
        NumberAnimation { target: logo; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
        NumberAnimation { target: logo; property: "scale"; from: 0.86; to: 1; duration: 600; easing.type: Easing.OutBack }
        SequentialAnimation {
            PauseAnimation { duration: 400 }
            NumberAnimation { target: dots; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        }
        SequentialAnimation {
            PauseAnimation { duration: 600 }
            NumberAnimation { target: line; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        }
        onFinished: {
            cover._entered = true
            if (cover.controller) cover.controller.entryEnded()
        }
    }
}
