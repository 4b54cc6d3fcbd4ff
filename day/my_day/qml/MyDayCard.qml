import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Day

// One class card of today: time box, state pill, title, channel tag, who teaches, the record's
// summary, the one main action, the card's own enter failure and the preparation foot. A live
// card stands out; an entering one shows its sending state; a locked one looks disabled.
Rectangle {
    id: card
    required property MyDayController controller
    readonly property var labels: controller.labels
    // Roles of the card list.
    required property string key
    required property string subjectId
    required property string date
    required property string startTime
    required property string untilText
    required property string pill
    required property string pillTone
    required property bool live
    required property string title
    required property string channelTag
    required property string who
    required property string actionKind
    required property string actionLabel
    required property bool failed
    required property string failureTitle
    required property string failureText
    required property string summaryState
    required property string summaryText
    required property string badgeText
    required property string badgeLabel
    required property bool prepFoot
    required property string prepText
    required property bool prepWarning

    readonly property bool _done: pillTone === "done"

    objectName: "myDay.card." + key
    implicitHeight: layout.implicitHeight + 2 * Theme.space24
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: live ? 2 : 1
    border.color: live ? Theme.accent : Theme.line

    Accessible.role: Accessible.Grouping
    Accessible.name: startTime + ", " + title + ", " + pill

    // The live stripe.
    Rectangle {
        visible: card.live
        width: 4
        radius: 2
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Theme.space12
        anchors.leftMargin: Theme.space8
        color: Theme.accent
    }

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.space24
        spacing: Theme.space16

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space24

            // Time box.
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 76
                spacing: 0
                UiText {
                    objectName: "myDay.time." + card.key
                    text: card.startTime
                    variant: "title"
                    font.weight: Theme.weightBold
                    color: card._done ? Theme.inkMuted : Theme.ink
                }
                UiText {
                    text: card.untilText
                    variant: "small"
                    color: Theme.inkMuted
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Theme.space8

                RowLayout {
                    spacing: Theme.space8
                    MyDayPill {
                        objectName: "myDay.pill." + card.key
                        text: card.pill
                        tone: card.pillTone
                    }
                    Rectangle {
                        objectName: "myDay.badge." + card.key
                        visible: card.badgeText.length > 0
                        implicitWidth: badge.implicitWidth + 2 * Theme.space8
                        implicitHeight: badge.implicitHeight + Theme.space4
                        radius: height / 2
                        color: Qt.tint(Theme.surface, "#33FFD400")
                        Accessible.role: Accessible.StaticText
                        Accessible.name: card.badgeLabel
                        UiText {
                            id: badge
                            anchors.centerIn: parent
                            text: card.badgeText
                            variant: "small"
                            font.weight: Theme.weightSemiBold
                            Accessible.ignored: true
                        }
                    }
                }
                UiText {
                    objectName: "myDay.title." + card.key
                    Layout.fillWidth: true
                    text: card.title
                    variant: "title"
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space8
                    visible: card.channelTag.length > 0 || card.who.length > 0
                    Rectangle {
                        visible: card.channelTag.length > 0
                        implicitWidth: tag.implicitWidth + 2 * Theme.space8
                        implicitHeight: tag.implicitHeight + Theme.space4
                        radius: Theme.radiusControl
                        color: Theme.canvas
                        border.width: 1
                        border.color: Theme.line
                        UiText {
                            id: tag
                            objectName: "myDay.channelTag." + card.key
                            anchors.centerIn: parent
                            text: card.channelTag
                            variant: "caption"
                            color: Theme.inkMuted
                        }
                    }
                    UiText {
                        objectName: "myDay.who." + card.key
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: card.who
                        variant: "small"
                        color: Theme.inkMuted
                        wrapMode: Text.WordWrap
                    }
                }
                RowLayout {
                    objectName: "myDay.summary." + card.key
                    visible: card.summaryState !== "hidden"
                    spacing: Theme.space8
                    LoadingIndicator {
                        visible: card.summaryState === "building"
                        size: 16
                        text: card.summaryText
                    }
                    UiText {
                        text: card.summaryText
                        variant: "small"
                        color: Theme.inkMuted
                    }
                }
            }

            // The one main action.
            Item {
                Layout.alignment: Qt.AlignTop
                implicitWidth: Math.max(enterButton.visible ? enterButton.implicitWidth : 0,
                                        reviewButton.visible ? reviewButton.implicitWidth : 0)
                implicitHeight: Theme.controlHeight
                visible: card.actionKind !== "none"

                ActionButton {
                    id: enterButton
                    objectName: "myDay.enter." + card.key
                    anchors.right: parent.right
                    visible: card.actionKind === "enter" || card.actionKind === "entering"
                             || card.actionKind === "locked"
                    kind: card.actionKind === "locked" ? "secondary" : "primary"
                    enabled: card.actionKind !== "locked"
                    text: card.actionLabel
                    busy: card.actionKind === "entering"
                    busyText: card.actionLabel
                    iconName: card.actionKind === "locked" ? "lock" : ""
                    onClicked: card.controller.enter(card.key)
                }
                SecondaryButton {
                    id: reviewButton
                    objectName: "myDay.review." + card.key
                    anchors.right: parent.right
                    visible: card.actionKind === "review"
                    text: card.actionLabel
                    onClicked: card.controller.openReview(card.key)
                }
            }
        }

        Banner {
            objectName: "myDay.failure." + card.key
            Layout.fillWidth: true
            visible: card.failed
            kind: "danger"
            title: card.failureTitle
            text: card.failureText
        }

        // Preparation foot.
        ColumnLayout {
            Layout.fillWidth: true
            visible: card.prepFoot
            spacing: Theme.space12
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.line
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space12
                ActionButton {
                    objectName: "myDay.prep." + card.key
                    kind: "ghost"
                    iconName: "pen"
                    text: card.labels.prepLessonBtn
                    onClicked: card.controller.openPrep(card.subjectId, card.date)
                }
                Icon {
                    visible: card.prepWarning
                    name: "triangle-alert"
                    size: 18
                    color: Theme.warning
                }
                UiText {
                    objectName: "myDay.prepLine." + card.key
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.prepText
                    variant: "small"
                    color: card.prepWarning ? Theme.warning : Theme.inkMuted
                    wrapMode: Text.WordWrap
                }
            }
        }
    }
}
