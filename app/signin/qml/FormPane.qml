import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// The right side of the sign-in screens: a column of at most 420 px, centred, that scrolls when
// the window is too short for it. Children go into the column (a ColumnLayout).
Flickable {
    id: pane
    default property alias content: column.data
    property alias spacing: column.spacing

    clip: true
    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 2 * Theme.space48)
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        width: Math.min(pane.width - 2 * Theme.space48, 420)
        x: Math.round((pane.width - width) / 2)
        y: Math.max(Theme.space48, Math.round((pane.height - implicitHeight) / 2))
        spacing: Theme.space24
    }

    // Keeps the focused field in view when the column scrolls.
    function reveal(item) {
        if (!item) return
        const top = item.mapToItem(column, 0, 0).y + column.y
        if (top < contentY) contentY = Math.max(0, top - Theme.space16)
        else if (top + item.height > contentY + height)
            contentY = Math.min(contentHeight - height, top + item.height - height + Theme.space16)
    }
}
