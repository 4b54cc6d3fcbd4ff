import QtQuick

// A quiet alternative action (cancel, later, the safe choice of a dialog).
ActionButton {
    kind: "secondary"
}
