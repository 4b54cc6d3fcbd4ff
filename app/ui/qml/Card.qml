import QtQuick

// A surface card: white, radius 10, a light border; `elevated` lifts it with the soft shadow.
Item {
    id: root
    property bool elevated: false
    property real padding: Theme.space24
    property color color: Theme.surface
    default property alias content: body.data

    implicitWidth: body.childrenRect.width + 2 * padding
    implicitHeight: body.childrenRect.height + 2 * padding

    Elevation {
        anchors.fill: parent
        visible: root.elevated
        radius: Theme.radiusCard
    }
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusCard
        color: root.color
        border.width: root.elevated ? 0 : 1
        border.color: Theme.line
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
