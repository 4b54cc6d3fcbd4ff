import QtQuick
import QtQuick.Layouts
import Velinora.Ui

// A loading stand-in with the shape and height of a class card (preparation foot included), so
// nothing jumps when the cards arrive.
Rectangle {
    implicitHeight: layout.implicitHeight + 2 * Theme.space24
    radius: Theme.radiusCard
    color: Theme.surface
    border.width: 1
    border.color: Theme.line
    Accessible.ignored: true

    ColumnLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.space24
        spacing: Theme.space16

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space24
            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 76
                spacing: Theme.space8
                Skeleton { implicitWidth: 56; implicitHeight: 22 }
                Skeleton { implicitWidth: 64; implicitHeight: 14 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: Theme.space12
                Skeleton { implicitWidth: 96; implicitHeight: 22; radius: 11 }
                Skeleton { Layout.fillWidth: true; Layout.maximumWidth: 320; implicitHeight: 22 }
                Skeleton { implicitWidth: 140; implicitHeight: 14 }
            }
            Skeleton {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 180
                implicitHeight: Theme.controlHeight
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.line
        }
        RowLayout {
            spacing: Theme.space12
            Skeleton { implicitWidth: 150; implicitHeight: Theme.controlHeight - Theme.space8 }
            Skeleton { implicitWidth: 220; implicitHeight: 14 }
        }
    }
}
