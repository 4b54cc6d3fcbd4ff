import QtQuick
import Velinora.Ui
import Velinora.Frame

// Development builds: the UI kit's gallery at "/dev/ui".
Item {
    id: route
    objectName: "gallery.route"
    required property ScreenFrame frame
    GalleryScreen { anchors.fill: parent }
}
