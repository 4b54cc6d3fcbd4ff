import QtQuick
import QtQuick.Window
import Velinora.Ui
import Velinora.Frame

// An application window: the screen of the current route (built by the window session from the
// screen registry), the crash screen over a screen that failed, the toasts, and the boot cover.
// Back and forward (Alt+Left, Alt+Right, the mouse's Back and Forward buttons) go through the
// router's history.
Window {
    id: window
    objectName: "main.window"
    // The window's session; a new one after "Tải lại".
    required property var app

    width: 1366
    height: 820
    minimumWidth: 1024
    minimumHeight: 700
    visible: true
    color: Theme.canvas
    title: "Velinora — Lớp học"

    readonly property ScreenFrame frame: app.frame

    Loader {
        id: screenLoader
        objectName: "main.screen"
        anchors.fill: parent
        focus: true
        readonly property bool crashed: status === Loader.Error || window.frame.routeCrash.crashed
        visible: !crashed
        property bool _loaded: false

        // Swaps to the screen the session shows, once the router may be drawn.
        function follow() {
            if (!window.frame.bootCover.mounted) return
            const screen = window.app.screen
            setSource(screen.source, screen.properties)
            _loaded = true
        }
        onStatusChanged: {
            if (status === Loader.Error)
                window.frame.routeCrash.report(window.frame.router.address, "the screen could not be created")
            if (status === Loader.Ready || status === Loader.Error)
                window.frame.bootCover.rootDrawn()
        }
        Connections {
            target: window.app
            function onScreenChanged() { screenLoader.follow() }
        }
        Connections {
            target: window.frame.bootCover
            function onMountedChanged() { screenLoader.follow() }
        }
    }
    onAppChanged: screenLoader.follow()
    Component.onCompleted: screenLoader.follow()

    Loader {
        objectName: "main.routeCrash"
        anchors.fill: parent
        active: screenLoader.crashed
        // The window by its id from the loader's component (a Loader of Qt 6.4 cannot create a bound
        // component, which would tell the linter so).
        sourceComponent: RouteCrashScreen { frame: window.frame } // qmllint disable unqualified
    }

    ToastHost {
        objectName: "main.toasts"
        queue: window.frame.toasts
        anchors.fill: parent
    }

    // The StandardKey enumeration is unknown to the linter of Qt 6.4: the two lines say so.
    Shortcut {
        sequences: [StandardKey.Back, "Alt+Left"] // qmllint disable unqualified
        context: Qt.WindowShortcut
        onActivated: window.frame.router.back()
    }
    Shortcut {
        sequences: [StandardKey.Forward, "Alt+Right"] // qmllint disable unqualified
        context: Qt.WindowShortcut
        onActivated: window.frame.router.forward()
    }
    // The mouse's Back and Forward buttons, wherever the pointer is (other buttons pass through).
    Item {
        anchors.fill: parent
        TapHandler {
            objectName: "main.historyButtons"
            acceptedButtons: Qt.BackButton | Qt.ForwardButton
            gesturePolicy: TapHandler.WithinBounds
            onTapped: (eventPoint, button) => {
                if (button === Qt.BackButton) window.frame.router.back()
                else window.frame.router.forward()
            }
        }
    }

    // Above every screen until the frame releases it.
    BootCover { controller: window.frame.bootCover; label: window.frame.texts.t("bootLoading") }
}
