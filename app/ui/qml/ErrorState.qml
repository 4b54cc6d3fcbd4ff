import QtQuick

// A place that could not load: what went wrong, what to do next, and a retry ("Thử lại").
EmptyState {
    tone: "danger"
    iconName: "circle-alert"
    actionText: "Thử lại"
}
