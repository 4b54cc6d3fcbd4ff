import QtQuick
import Velinora.Ui
import Velinora.Frame
import Velinora.Entry

// The subject link while its class is looked up: it moves on to the room check or My Day.
Rectangle {
    id: screen
    objectName: "subjectLink.screen"
    required property ScreenFrame frame
    required property SubjectLinkController model
    readonly property Texts texts: frame.texts
    color: Theme.canvas

    LoadingIndicator {
        objectName: "subjectLink.waiting"
        anchors.centerIn: parent
        text: screen.texts.t("joiningClass")
    }
}
