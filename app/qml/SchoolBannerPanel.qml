import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// The school banner on the left of the sign-in screens: greeting, the school's name (or the
// screen's hero title while the school is not known), today's date, the hero text while the
// school is not known, the logo with its name, and the footer.
Rectangle {
    id: banner
    property string greeting: ""
    property string today: ""
    property string schoolName: ""
    property string schoolLogo: ""
    property string heroTitle: ""
    property string heroText: ""
    property string footer: ""

    color: Theme.accent

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.space48
        spacing: Theme.space16

        Image {
            objectName: "schoolBanner.logo"
            readonly property bool wanted: banner.schoolName.length > 0 && banner.schoolLogo.length > 0
            // A logo that fails to load leaves the space to the school's name.
            visible: wanted && status !== Image.Error
            source: wanted ? banner.schoolLogo : ""
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        UiText {
            objectName: "schoolBanner.greeting"
            text: banner.greeting
            variant: "bodyStrong"
            color: Theme.inkOnDark
            opacity: 0.85
        }
        UiText {
            objectName: "schoolBanner.title"
            Layout.fillWidth: true
            text: banner.schoolName.length > 0 ? banner.schoolName : banner.heroTitle
            variant: "display"
            wrapMode: Text.WordWrap
            color: Theme.inkOnFill
        }
        UiText {
            objectName: "schoolBanner.date"
            text: banner.today
            color: Theme.inkOnDark
            opacity: 0.85
        }
        UiText {
            Layout.fillWidth: true
            visible: banner.schoolName.length === 0 && text.length > 0
            text: banner.heroText
            wrapMode: Text.WordWrap
            color: Theme.inkOnDark
        }
    }
    UiText {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: Theme.space48
        text: banner.footer
        variant: "small"
        color: Theme.inkOnDark
        opacity: 0.75
    }
}
