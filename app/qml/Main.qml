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
        active: window.app.bootCover.mounted
        readonly property bool crashed: status === Loader.Error || window.app.routeCrash.crashed
        visible: !crashed
        onStatusChanged: {
            if (status === Loader.Error)
                window.app.routeCrash.report(window.router.address, sourceComponent ? sourceComponent.errorString() : "")
            if (status === Loader.Ready || status === Loader.Error)
                window.app.bootCover.rootDrawn()
        }
        sourceComponent: {
            switch (window.router.screen) {
            case "boot": return bootScreen
            case "bootError": return bootErrorScreen
            case "notFound": return notFoundScreen
            case "gallery": return galleryScreen
            case "signIn": return window.app.signIn ? signInScreen : bootScreen
            case "myDay": return window.app.myDay ? myDayScreen : bootScreen
            case "firstPassword": return window.app.firstPassword ? firstPasswordScreen : bootScreen
            case "deviceLimit": return window.app.deviceLimit ? deviceLimitScreen : bootScreen
            default: return placeholderScreen
            }
        }
    }

    Loader {
        objectName: "main.routeCrash"
        anchors.fill: parent
        active: screenLoader.crashed
        sourceComponent: RouteCrashScreen { texts: window.texts; onReloadRequested: window.app.restart() }
    }

    Component {
        id: bootScreen
        BootScreen {
            cover: window.app.bootCover
            message: window.texts.t("bootLoading")
            slowMessage: window.texts.t("bootSlow")
            retryText: window.texts.t("retry")
            onRetryRequested: window.app.restart()
        }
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
        id: firstPasswordScreen
        FirstPasswordScreen { model: window.app.firstPassword; texts: window.texts }
    }
    Component {
        id: deviceLimitScreen
        DeviceLimitScreen { model: window.app.deviceLimit; texts: window.texts }
    }
    Component {
        id: myDayScreen
        MyDayScreen {
            controller: window.app.myDay
            initialScroll: window.router.scrollPosition
            onScrolled: (position) => window.router.rememberScroll(position)
        }
    }
    Component {
        id: placeholderScreen
        PlaceholderScreen { path: window.router.path }
    }

    // Above every screen until the frame releases it.
    BootCover { controller: window.app.bootCover; label: window.texts.t("bootLoading") }
}
