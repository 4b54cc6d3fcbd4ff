import QtQuick
import Velinora.Ui
import Velinora.Frame

// "Quay lại": one step back in the window's history (Alt+Left and the mouse's Back button do the
// same). Hidden when there is nothing to go back to.
IconButton {
    id: back
    required property ScreenFrame frame
    objectName: "frame.back"
    iconName: "arrow-left"
    text: frame.texts.t("back")
    visible: frame.router.canGoBack
    onClicked: frame.router.back()
}
