pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Velinora.Ui
import Velinora.Day

// "Buổi sắp tới": a toggle title; closed, one line for the nearest session; open, one card per
// session of the seven coming days with its preparation foot.
ColumnLayout {
    id: coming
    required property UpcomingBlock block
    required property MyDayController controller
    readonly property var labels: controller.labels

    visible: block.shown
    spacing: Theme.space12

    T.AbstractButton {
        id: toggle
        objectName: "myDay.upcoming.toggle"
        Layout.fillWidth: true
        implicitHeight: Math.max(Theme.controlHeight, toggleRow.implicitHeight)
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: coming.block.title + " " + coming.block.countText
        Accessible.checkable: true
        Accessible.checked: coming.block.open
        onClicked: coming.block.toggle()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                event.accepted = true
                coming.block.toggle()
            }
        }

        contentItem: RowLayout { // qmllint disable deferred-property-id
            id: toggleRow
            spacing: Theme.space8
            Icon {
                name: coming.block.open ? "chevron-down" : "chevron-right"
                size: 20
                color: Theme.inkMuted
            }
            UiText {
                text: coming.block.title
                variant: "title"
                Accessible.ignored: true
            }
            UiText {
                objectName: "myDay.upcoming.count"
                text: coming.block.countText
                color: Theme.inkMuted
                Accessible.ignored: true
            }
            Item { Layout.fillWidth: true }
        }
        background: Rectangle {
            radius: Theme.radiusControl
            color: toggle.down ? Theme.pressedFill : toggle.hovered ? Theme.hoverFill : "transparent"
            FocusRing {
                shown: toggle.visualFocus
                controlRadius: Theme.radiusControl
            }
        }
    }

    UiText {
        objectName: "myDay.upcoming.next"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.space32
        visible: !coming.block.open
        text: coming.block.nextLine
        color: Theme.inkMuted
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: coming.block.open ? coming.block.days : []
        delegate: ColumnLayout {
            id: day
            required property var modelData
            Layout.fillWidth: true
            spacing: Theme.space8

            UiText {
                objectName: "myDay.upcoming.day." + day.modelData.date
                text: day.modelData.label
                variant: "bodyStrong"
                color: Theme.inkMuted
            }
            Repeater {
                model: day.modelData.cards
                delegate: Rectangle {
                    id: upcomingCard
                    required property var modelData
                    objectName: "myDay.upcoming.card." + modelData.key
                    Layout.fillWidth: true
                    implicitHeight: cardLayout.implicitHeight + 2 * Theme.space16
                    radius: Theme.radiusCard
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.line

                    ColumnLayout {
                        id: cardLayout
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: Theme.space16
                        spacing: Theme.space12

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space24
                            ColumnLayout {
                                Layout.alignment: Qt.AlignTop
                                Layout.preferredWidth: 96
                                spacing: 0
                                UiText {
                                    text: upcomingCard.modelData.startTime
                                    variant: "bodyStrong"
                                }
                                UiText {
                                    text: upcomingCard.modelData.dayWords
                                    variant: "small"
                                    color: Theme.inkMuted
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space4
                                UiText {
                                    Layout.fillWidth: true
                                    text: upcomingCard.modelData.title
                                    variant: "bodyStrong"
                                    wrapMode: Text.WordWrap
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    spacing: Theme.space8
                                    Rectangle {
                                        visible: upcomingCard.modelData.channelTag.length > 0
                                        implicitWidth: tag.implicitWidth + 2 * Theme.space8
                                        implicitHeight: tag.implicitHeight + Theme.space4
                                        radius: Theme.radiusControl
                                        color: Theme.canvas
                                        border.width: 1
                                        border.color: Theme.line
                                        UiText {
                                            id: tag
                                            anchors.centerIn: parent
                                            text: upcomingCard.modelData.channelTag
                                            variant: "caption"
                                            color: Theme.inkMuted
                                        }
                                    }
                                    UiText {
                                        Layout.fillWidth: true
                                        visible: text.length > 0
                                        text: upcomingCard.modelData.who
                                        variant: "small"
                                        color: Theme.inkMuted
                                    }
                                }
                            }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            visible: upcomingCard.modelData.prepFoot
                            spacing: Theme.space12
                            ActionButton {
                                objectName: "myDay.upcoming.prep." + upcomingCard.modelData.key
                                kind: "ghost"
                                iconName: "pen"
                                text: coming.labels.prepLessonBtn
                                onClicked: coming.controller.openPrep(upcomingCard.modelData.subjectId,
                                                                     upcomingCard.modelData.date)
                            }
                            UiText {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: upcomingCard.modelData.prepText
                                variant: "small"
                                color: upcomingCard.modelData.prepWarning ? Theme.warning : Theme.inkMuted
                                wrapMode: Text.WordWrap
                            }
                        }
                    }
                }
            }
        }
    }
}
