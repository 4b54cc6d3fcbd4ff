import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// The class moved to another device or window: what happened, what to do, and "Về Lớp của tôi"
// when there is a way home. The heading takes keyboard focus when the notice appears.
ColumnLayout {
    id: root
    property string title: ""
    property string text: ""
    property bool home: false
    property string homeText: ""
    property string namePrefix: "room"
    signal homePressed()

    spacing: Theme.space16
    onVisibleChanged: if (visible) heading.forceActiveFocus()

    UiText {
        id: heading
        objectName: root.namePrefix + ".switchedTitle"
        Layout.fillWidth: true
        variant: "headline"
        text: root.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.focusable: true
        activeFocusOnTab: true
    }
    UiText {
        objectName: root.namePrefix + ".switchedText"
        Layout.fillWidth: true
        color: Theme.inkMuted
        text: root.text
        Accessible.name: text
    }
    PrimaryButton {
        objectName: root.namePrefix + ".switchedHome"
        visible: root.home
        text: root.homeText
        Accessible.name: text
        onClicked: root.homePressed()
    }
}
