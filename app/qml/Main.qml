import QtQuick
import QtQuick.Window
import Velinora.Ui
import Velinora.App

// The main window: one screen at a time, chosen by the navigator.
Window {
    id: window
    objectName: "main.window"
    required property Navigator navigator
    required property var texts

    width: 1366
    height: 820
    minimumWidth: 1024
    minimumHeight: 700
    visible: true
    color: Theme.canvas
    title: "Velinora — Lớp học"

    Loader {
        id: screenLoader
        objectName: "main.screen"
        anchors.fill: parent
        sourceComponent: {
            switch (window.navigator.screen) {
            case "gallery": return galleryScreen
            case "placeholder": return placeholderScreen
            default: return bootScreen
            }
        }
    }

    Component {
        id: bootScreen
        BootScreen { message: window.texts.t("bootLoading") }
    }
    Component {
        id: galleryScreen
        GalleryScreen {}
    }
    Component {
        id: placeholderScreen
        PlaceholderScreen { path: window.navigator.path }
    }
}
