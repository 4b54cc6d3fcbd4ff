import QtQuick
import QtQuick.Window
import Velinora.Ui
import Velinora.App

// The main window: one screen at a time, chosen by the router.
Window {
    id: window
    objectName: "main.window"
    required property var router
    required property var store
    required property var app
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
            switch (window.router.screen) {
            case "boot": return bootScreen
            case "bootError": return bootErrorScreen
            case "notFound": return notFoundScreen
            case "gallery": return galleryScreen
            case "signIn": return window.app.signIn ? signInScreen : bootScreen
            default: return placeholderScreen
            }
        }
    }

    Component {
        id: bootScreen
        BootScreen { message: window.texts.t("bootLoading") }
    }
    Component {
        id: bootErrorScreen
        Rectangle {
            objectName: "bootError.screen"
            color: Theme.canvas
            ErrorState {
                objectName: "bootError.state"
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space48, 520)
                title: window.texts.t("bootErrorTitle")
                body: window.router.failure === "network" ? window.texts.t("bootErrorNetwork")
                                                          : window.texts.t("bootErrorServer")
                actionText: window.texts.t("retry")
                onActionTriggered: window.router.retrySessionRead()
            }
        }
    }
    Component {
        id: notFoundScreen
        Rectangle {
            objectName: "notFound.screen"
            color: Theme.canvas
            EmptyState {
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * Theme.space48, 520)
                iconName: "search"
                title: window.texts.t("notFoundTitle")
                body: window.texts.t("notFoundText")
                actionText: window.texts.t("backToMyClasses")
                onActionTriggered: window.router.replace("/")
            }
        }
    }
    Component {
        id: galleryScreen
        GalleryScreen {}
    }
    Component {
        id: signInScreen
        SignInScreen { model: window.app.signIn; texts: window.texts }
    }
    Component {
        id: placeholderScreen
        PlaceholderScreen { path: window.router.path }
    }
}
