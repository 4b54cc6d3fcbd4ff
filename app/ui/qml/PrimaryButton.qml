import QtQuick

// The one main action of a screen.
ActionButton {
    kind: "primary"
}
