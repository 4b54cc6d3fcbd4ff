import QtQuick
import QtQuick.Window

// One outline icon from the kit's set, tinted with `color`. Decorative unless given an accessible name.
Image {
    id: root
    property string name: ""
    property color color: Theme.ink
    property real size: 24

    readonly property color _opaque: Qt.rgba(color.r, color.g, color.b, 1)

    width: size
    height: size
    sourceSize.width: Math.ceil(size * Screen.devicePixelRatio)
    sourceSize.height: Math.ceil(size * Screen.devicePixelRatio)
    source: name.length > 0 ? "image://icon/" + name + "?color=" + encodeURIComponent(_opaque.toString()) : ""
    opacity: color.a
    fillMode: Image.PreserveAspectFit
    smooth: true

    Accessible.role: Accessible.Graphic
    Accessible.ignored: Accessible.name.length === 0
}
