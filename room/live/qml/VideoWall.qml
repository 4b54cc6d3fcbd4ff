pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Velinora.Ui
import Velinora.Room

// The class's video wall: the tiles of the page shown in a grid that fills the space, and the
// page buttons when the class does not fit on one page. Only the page shown receives video.
Item {
    id: wall
    required property LiveMedia media

    objectName: "room.wall"
    onWidthChanged: sizeTimer.restart()
    onHeightChanged: sizeTimer.restart()
    Component.onCompleted: wall.media.setWallSize(grid.width, grid.height)
    Timer {
        id: sizeTimer
        interval: 50
        onTriggered: wall.media.setWallSize(grid.width, grid.height)
    }

    Grid {
        id: grid
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: pager.visible ? pager.top : parent.bottom
        anchors.bottomMargin: pager.visible ? Theme.space8 : 0
        columns: Math.max(1, wall.media.columns)
        spacing: 8
        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
        readonly property real cellHeight: Math.min(cellWidth * 9 / 16,
                                                    (height - (wall.media.rows - 1) * spacing) / Math.max(1, wall.media.rows))
        Repeater {
            model: wall.media.tiles
            delegate: ParticipantTile {
                required property bool onPage
                visible: onPage
                width: grid.cellWidth
                height: grid.cellHeight
                media: wall.media
            }
        }
    }

    RowLayout {
        id: pager
        objectName: "room.wallPager"
        visible: wall.media.pageCount > 1
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: Theme.space8
        IconButton {
            objectName: "room.wallPrev"
            iconName: "chevron-left"
            enabled: wall.media.page > 0
            Accessible.name: wall.media.t("wallPrev")
            onClicked: wall.media.showPage(wall.media.page - 1)
        }
        UiText {
            objectName: "room.wallPage"
            variant: "small"
            text: wall.media.t("wallPage", {"n": wall.media.page + 1, "m": wall.media.pageCount})
        }
        IconButton {
            objectName: "room.wallNext"
            iconName: "chevron-right"
            enabled: wall.media.page < wall.media.pageCount - 1
            Accessible.name: wall.media.t("wallNext")
            onClicked: wall.media.showPage(wall.media.page + 1)
        }
    }
}
