import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.SignIn

// The school banner on the left of the sign-in screens: greeting, the banner's title (the
// school's name, or the screen's hero title while the school is not known), today's date, the
// hero text while the school is not known, the logo with its name, and the footer.
// `model` is the screen model's `schoolBanner`; the parts are named `<prefix>.banner`,
// `<prefix>.bannerLogo`, `<prefix>.greeting`, `<prefix>.bannerTitle` and `<prefix>.date`.
Rectangle {
    id: banner
    required property SchoolBannerModel model
    required property string objectNamePrefix
    property string heroText: ""
    property string footer: ""

    objectName: objectNamePrefix + ".banner"
    color: Theme.accent

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: Theme.space48
        spacing: Theme.space16

        Image {
            objectName: banner.objectNamePrefix + ".bannerLogo"
            readonly property bool wanted: banner.model.schoolName.length > 0 && banner.model.schoolLogo.length > 0
            // A logo that fails to load leaves the space to the school's name.
            visible: wanted && status !== Image.Error
            source: wanted ? banner.model.schoolLogo : ""
            Layout.preferredWidth: 72
            Layout.preferredHeight: 72
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        UiText {
            objectName: banner.objectNamePrefix + ".greeting"
            text: banner.model.greeting
            variant: "bodyStrong"
            color: Theme.inkOnDark
            opacity: 0.85
        }
        UiText {
            objectName: banner.objectNamePrefix + ".bannerTitle"
            Layout.fillWidth: true
            text: banner.model.title
            variant: "display"
            wrapMode: Text.WordWrap
            color: Theme.inkOnFill
        }
        UiText {
            objectName: banner.objectNamePrefix + ".date"
            text: banner.model.today
            color: Theme.inkOnDark
            opacity: 0.85
        }
        UiText {
            Layout.fillWidth: true
            visible: banner.model.schoolName.length === 0 && text.length > 0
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
