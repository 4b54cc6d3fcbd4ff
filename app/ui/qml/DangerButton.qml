import QtQuick

// A destructive action (end, delete, remove).
ActionButton {
    kind: "danger"
}
