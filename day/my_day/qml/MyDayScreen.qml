import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Velinora.Ui
import Velinora.Frame
import Velinora.Day

// My Day: the top bar, the greeting, the flash another screen left, today's body (skeleton,
// error, account notes, an empty day or the class cards) and the coming days. Everything it
// shows comes from the controller.
Rectangle {
    id: screen
    objectName: "myDay.screen"
    required property ScreenFrame frame
    required property MyDayController model
    readonly property MyDayController controller: model
    // Where the page starts: the top for a new navigation, where it was after back and forward.
    readonly property real initialScroll: frame.router.scrollPosition

    readonly property var labels: controller.labels
    color: Theme.canvas

    // Keeps the item with keyboard focus on screen while tabbing through the page.
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            const item = screen.Window.window ? screen.Window.window.activeFocusItem : null
            if (!item || !page.contentItem.contains(page.contentItem.mapFromItem(item, 0, 0))) return
            const top = page.contentItem.mapFromItem(item, 0, 0).y - Theme.space24
            const bottom = top + item.height + 2 * Theme.space24
            if (top < page.contentY) page.contentY = Math.max(0, top)
            else if (bottom > page.contentY + page.height)
                page.contentY = Math.min(page.contentHeight - page.height, bottom - page.height)
        }
    }

    MyDayTopBar {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        controller: screen.controller
    }

    Flickable {
        id: page
        objectName: "myDay.page"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: content.implicitHeight + 2 * Theme.space32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        // Restored once the first layout has given the page its height.
        Component.onCompleted: Qt.callLater(() => { // qmllint disable type
            page.contentY = Math.max(0, Math.min(screen.initialScroll, page.contentHeight - page.height))
        })
        onContentYChanged: screen.frame.router.rememberScroll(contentY)

        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar
            policy: T.ScrollBar.AsNeeded
            minimumSize: 0.08
            padding: 3
            implicitWidth: 12
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: scrollBar.pressed ? Theme.inkMuted : Theme.lineStrong
                opacity: scrollBar.active || scrollBar.hovered ? 0.9 : 0.45
            }
        }

        ColumnLayout {
            id: content
            x: Math.round((page.width - width) / 2)
            y: Theme.space32
            width: Math.max(0, Math.min(page.width - 2 * Theme.space32, 960))
            spacing: Theme.space24

            // Heading.
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space4
                UiText {
                    objectName: "myDay.greeting"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: screen.controller.greeting
                    variant: "headline"
                }
                UiText {
                    objectName: "myDay.sentence"
                    Layout.fillWidth: true
                    text: screen.controller.sentence
                    color: Theme.inkMuted
                }
            }

            // The flash another screen left for this one.
            Banner {
                id: flashBanner
                objectName: "myDay.flash"
                readonly property FlashBanner flash: screen.controller.flash
                Layout.fillWidth: true
                visible: screen.controller.flashShown
                kind: flash.kind
                title: flash.title
                text: flash.text
                actionText: flash.reviewable ? screen.labels.viewBoard : ""
                actionBusy: flash.building
                actionBusyText: screen.labels.reviewBuilding
                actionButton.objectName: "myDay.flash.review"
                onActionTriggered: flash.openReview()
            }

            Loader {
                id: body
                objectName: "myDay.body"
                Layout.fillWidth: true
                sourceComponent: {
                    switch (screen.controller.body) {
                    case "loading": return skeletonBody
                    case "error": return errorBody
                    case "parent": return parentBody
                    case "notEnrolled": return notEnrolledBody
                    case "empty": return emptyBody
                    default: return cardsBody
                    }
                }
            }

            ComingDays {
                objectName: "myDay.upcoming"
                Layout.fillWidth: true
                block: screen.controller.upcoming
                controller: screen.controller
            }
        }
    }

    // The bodies the loader above shows reach the screen by its id. Bound components would say so
    // to the linter, but a Loader of Qt 6.4 cannot create a bound component, hence the marker.
    // qmllint disable unqualified
    Component {
        id: skeletonBody
        Column {
            objectName: "myDay.skeleton"
            spacing: Theme.space16
            Accessible.role: Accessible.Animation
            Accessible.name: screen.controller.sentence
            Repeater {
                model: 3
                MyDaySkeletonCard { width: parent.width }
            }
        }
    }
    Component {
        id: errorBody
        ErrorState {
            objectName: "myDay.error"
            title: screen.labels.errorTitle
            body: screen.controller.errorText
            actionText: screen.labels.retry
            actionBusy: screen.controller.retrying
            actionButton.objectName: "myDay.retry"
            onActionTriggered: screen.controller.retry()
        }
    }
    Component {
        id: parentBody
        EmptyState {
            objectName: "myDay.parent"
            iconName: "users"
            title: screen.labels.parentTitle
            body: screen.labels.parentText
        }
    }
    Component {
        id: notEnrolledBody
        EmptyState {
            objectName: "myDay.notEnrolled"
            iconName: "graduation-cap"
            title: screen.labels.notEnrolledTitle
            body: screen.labels.notEnrolledText
        }
    }
    Component {
        id: emptyBody
        EmptyState {
            objectName: "myDay.empty"
            iconName: "calendar"
            title: screen.labels.emptyTitle
            body: screen.controller.emptyLine
        }
    }
    Component {
        id: cardsBody
        Column {
            objectName: "myDay.cards"
            spacing: Theme.space16
            Repeater {
                model: screen.controller.cards
                MyDayCard {
                    width: parent.width
                    controller: screen.controller
                }
            }
        }
    }
    // qmllint enable unqualified
}
