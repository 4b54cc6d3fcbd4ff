import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Window
import Velinora.Ui

// Every kit component in its states, on one scrollable page: the reference for screens and the
// subject of the render check. Interactive items carry "gallery.*" object names for automation.
Rectangle {
    id: gallery
    objectName: "gallery.screen"
    color: Theme.canvas

    ToastQueue { id: toasts; objectName: "gallery.toasts" }
    ConfirmDialogModel {
        id: confirmModel
        objectName: "gallery.confirmModel"
        property int attempts: 0
        // The demo action fails once, then succeeds, so both outcomes can be seen.
        onActionRequested: demoAction.restart()
    }
    Timer {
        id: demoAction
        interval: 900
        onTriggered: {
            confirmModel.attempts += 1
            if (confirmModel.attempts % 2 === 1)
                confirmModel.finish(false, "Chưa cho lên bảng được. Kiểm tra mạng rồi thử lại.")
            else
                confirmModel.finish(true)
        }
    }

    // Keeps the item with keyboard focus on screen while tabbing through the page.
    Connections {
        target: gallery.Window.window
        function onActiveFocusItemChanged() {
            const item = gallery.Window.window ? gallery.Window.window.activeFocusItem : null
            if (!item || !page.contentItem.contains(page.contentItem.mapFromItem(item, 0, 0))) return
            const top = page.contentItem.mapFromItem(item, 0, 0).y - Theme.space24
            const bottom = top + item.height + 2 * Theme.space24
            if (top < page.contentY) page.contentY = Math.max(0, top)
            else if (bottom > page.contentY + page.height)
                page.contentY = Math.min(page.contentHeight - page.height, bottom - page.height)
        }
    }

    component SectionCard: Card {
        id: section
        property string heading: ""
        property string note: ""
        default property alias body: sectionBody.data
        width: parent ? parent.width : 0
        content: ColumnLayout {
            width: Math.max(0, section.width - 2 * section.padding)
            spacing: Theme.space16
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space4
                UiText { Layout.fillWidth: true; text: section.heading; variant: "title" }
                UiText {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: section.note
                    variant: "small"
                    color: Theme.inkMuted
                }
            }
            ColumnLayout {
                id: sectionBody
                Layout.fillWidth: true
                spacing: Theme.space16
            }
        }
    }

    Flickable {
        id: page
        objectName: "gallery.page"
        anchors.fill: parent
        contentWidth: width
        contentHeight: pageColumn.implicitHeight + 2 * Theme.space48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        T.ScrollBar.vertical: T.ScrollBar {
            id: scrollBar
            objectName: "gallery.scrollBar"
            policy: T.ScrollBar.AsNeeded
            minimumSize: 0.08
            padding: 3
            implicitWidth: 12
            contentItem: Rectangle {
                implicitWidth: 6
                radius: 3
                color: scrollBar.pressed ? Theme.inkMuted : Theme.lineStrong
                opacity: scrollBar.active || scrollBar.hovered ? 0.9 : 0.45
                Behavior on opacity { enabled: !Theme.reducedMotion; NumberAnimation { duration: Theme.motionNormal; easing.type: Theme.easing } }
            }
        }

        Column {
            id: pageColumn
            x: Math.max(Theme.space48, (page.width - width) / 2)
            y: Theme.space48
            width: Math.max(0, Math.min(1180, page.width - 2 * Theme.space48))
            spacing: Theme.space32

            Column {
                width: parent.width
                spacing: Theme.space8
                UiText { width: parent.width; text: "Bộ giao diện Velinora"; variant: "display" }
                UiText {
                    width: parent.width
                    text: "Mỗi thành phần trong mọi trạng thái — Đặng Thị Ngọc Huyền, Kiểm tra và vào lớp."
                    color: Theme.inkMuted
                }
            }

            Row {
                id: columns
                width: parent.width
                spacing: Theme.space24
                readonly property real columnWidth: Math.max(0, (width - spacing) / 2)

                // ---------------------------------------------------------------- left column
                Column {
                    width: columns.columnWidth
                    spacing: Theme.space24

                    SectionCard {
                        heading: "Nút bấm"
                        note: "Chính, phụ, nguy hiểm và nhẹ; đang chạy, bị tắt, có tiêu điểm bàn phím."
                        Flow {
                            Layout.fillWidth: true
                            spacing: Theme.space12
                            PrimaryButton { objectName: "gallery.primaryButton"; text: "Kiểm tra và vào lớp" }
                            SecondaryButton { objectName: "gallery.secondaryButton"; text: "Để sau" }
                            DangerButton { objectName: "gallery.dangerButton"; text: "Kết thúc lớp"; iconName: "log-out" }
                            ActionButton { objectName: "gallery.ghostButton"; kind: "ghost"; text: "Xem"; iconName: "chevron-right"; iconTrailing: true }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: Theme.space12
                            PrimaryButton {
                                id: busyButton
                                objectName: "gallery.busyButton"
                                text: "Đăng nhập"
                                busyText: "Đang đăng nhập…"
                                busy: true
                                onClicked: busy = true
                            }
                            PrimaryButton { objectName: "gallery.disabledButton"; text: "Vào lớp"; enabled: false }
                            SecondaryButton { objectName: "gallery.disabledSecondary"; text: "Để sau"; enabled: false }
                            SecondaryButton {
                                id: focusedButton
                                objectName: "gallery.focusedButton"
                                text: "Có tiêu điểm"
                            }
                            IconButton { objectName: "gallery.iconButton"; iconName: "bell"; text: "Thông báo" }
                            IconButton { objectName: "gallery.iconButtonSettings"; iconName: "settings"; text: "Cài đặt" }
                        }
                        SecondaryButton {
                            objectName: "gallery.toggleBusy"
                            text: busyButton.busy ? "Dừng trạng thái chờ" : "Bật trạng thái chờ"
                            onClicked: busyButton.busy = !busyButton.busy
                        }
                    }

                    SectionCard {
                        heading: "Ô nhập"
                        note: "Nhãn, gợi ý, dòng lỗi; ô mật khẩu có nút hiện chữ."
                        TextField {
                            objectName: "gallery.textField"
                            Layout.fillWidth: true
                            label: "Tên đăng nhập"
                            placeholderText: "Ví dụ: huyen.dang"
                        }
                        TextField {
                            objectName: "gallery.passwordField"
                            Layout.fillWidth: true
                            label: "Mật khẩu"
                            password: true
                            text: "matkhau123"
                        }
                        TextField {
                            objectName: "gallery.errorField"
                            Layout.fillWidth: true
                            label: "Họ và tên"
                            text: "Đặng Thị Ngọc Huyền"
                            errorText: "Chữ bạn đã gõ vẫn còn nguyên."
                        }
                    }

                    SectionCard {
                        heading: "Danh sách"
                        note: "Di chuột, nhấn, đang chọn và tiêu điểm bàn phím."
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space4
                            ListRow {
                                objectName: "gallery.row1"
                                Layout.fillWidth: true
                                title: "Đặng Thị Ngọc Huyền"
                                subtitle: "Trong lớp · mic đang bật"
                                initials: "NH"
                                Icon { name: "mic"; size: 20; color: Theme.success }
                            }
                            ListRow {
                                objectName: "gallery.row2"
                                Layout.fillWidth: true
                                title: "Trần Minh Khôi"
                                subtitle: "Đang chọn"
                                initials: "MK"
                                avatarColor: "#FFF3BF"
                                selected: true
                                Icon { name: "hand"; size: 20; color: Theme.warning }
                            }
                            ListRow {
                                objectName: "gallery.row3"
                                Layout.fillWidth: true
                                title: "Kiểm tra và vào lớp"
                                subtitle: "Toán 5A · bắt đầu lúc"
                                iconName: "calendar"
                                TabularText { text: "08:30"; color: Theme.inkMuted }
                                Icon { name: "chevron-right"; size: 20; color: Theme.inkMuted }
                            }
                            ListRow {
                                objectName: "gallery.rowImage"
                                Layout.fillWidth: true
                                title: "Trường Tiểu học Ngọc Lâm"
                                subtitle: "Ảnh ở đầu hàng; chưa tải được thì hiện biểu tượng"
                                imageSource: Qt.resolvedUrl("logo-mark.svg")
                                iconName: "graduation-cap"
                            }
                            ListRow {
                                objectName: "gallery.row4"
                                Layout.fillWidth: true
                                title: "Hàng bị tắt"
                                iconName: "lock"
                                enabled: false
                            }
                        }
                    }

                    SectionCard {
                        heading: "Số thay đổi"
                        note: "Chữ số cùng độ rộng, không nhảy khi đếm."
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space24
                            TabularText {
                                id: clock
                                property int seconds: 2709
                                text: Math.floor(seconds / 3600).toString().padStart(2, "0") + ":"
                                    + Math.floor(seconds % 3600 / 60).toString().padStart(2, "0") + ":"
                                    + (seconds % 60).toString().padStart(2, "0")
                                font: Qt.font({ family: Theme.fontFamily, pixelSize: Theme.fontHeadline, weight: Theme.weightSemiBold })
                            }
                            UiText { text: "Học sinh · 28"; color: Theme.inkMuted }
                            Item { Layout.fillWidth: true }
                        }
                    }
                }

                // ---------------------------------------------------------------- right column
                Column {
                    width: columns.columnWidth
                    spacing: Theme.space24

                    SectionCard {
                        heading: "Thông báo trên trang"
                        note: "Thông tin, cảnh báo, lỗi và thành công."
                        Banner {
                            objectName: "gallery.bannerInfo"
                            Layout.fillWidth: true
                            kind: "info"
                            text: "Lớp bắt đầu lúc 08:30. Kiểm tra mic và camera trước giờ học."
                        }
                        Banner {
                            objectName: "gallery.bannerWarning"
                            Layout.fillWidth: true
                            kind: "warning"
                            text: "Mở lâu hơn bình thường — kiểm tra mạng rồi bấm Thử lại."
                            actionText: "Thử lại"
                            onActionTriggered: toasts.show("info", "Đang thử lại…")
                        }
                        Banner {
                            id: dangerBanner
                            objectName: "gallery.bannerDanger"
                            Layout.fillWidth: true
                            kind: "danger"
                            title: "Chưa kết nối được"
                            text: "Kiểm tra mạng rồi bấm Thử lại. Chữ bạn đã gõ vẫn còn nguyên."
                            dismissible: true
                            onDismissed: visible = false
                        }
                        Banner {
                            objectName: "gallery.bannerSuccess"
                            Layout.fillWidth: true
                            kind: "success"
                            text: "Đã lưu kế hoạch bài học."
                        }
                    }

                    SectionCard {
                        heading: "Đang tải"
                        note: "Vòng quay đứng yên khi tắt chuyển động."
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space24
                            RowLayout {
                                spacing: Theme.space12
                                LoadingIndicator { objectName: "gallery.spinner"; text: "Đang tải…" }
                                UiText { text: "Đang mở lớp học…"; color: Theme.inkMuted }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space16
                            Skeleton { Layout.preferredWidth: 48; Layout.preferredHeight: 48; radius: 24 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space8
                                Skeleton { Layout.fillWidth: true; Layout.preferredHeight: 16 }
                                Skeleton { Layout.preferredWidth: 220; Layout.preferredHeight: 14 }
                            }
                        }
                        Skeleton { Layout.fillWidth: true; Layout.preferredHeight: 72; radius: Theme.radiusCard }
                    }

                    SectionCard {
                        heading: "Trống và lỗi"
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space16
                            EmptyState {
                                objectName: "gallery.emptyState"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.alignment: Qt.AlignTop
                                iconName: "inbox"
                                title: "Chưa có tin nhắn"
                                body: "Chưa em nào nhắn riêng trong giờ."
                            }
                            EmptyState {
                                objectName: "gallery.errorState"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                Layout.alignment: Qt.AlignTop
                                tone: "danger"
                                iconName: "wifi-off"
                                title: "Chưa mở được lớp học"
                                body: "Kiểm tra mạng rồi bấm Thử lại."
                                actionText: "Thử lại"
                                actionButton.objectName: "gallery.errorRetry"
                                onActionTriggered: toasts.show("info", "Đang thử lại…")
                            }
                        }
                    }

                    SectionCard {
                        heading: "Hộp xác nhận và thông báo nổi"
                        note: "Lần đầu hành động thất bại để thấy dòng lỗi; lần sau thành công."
                        Flow {
                            Layout.fillWidth: true
                            spacing: Theme.space12
                            PrimaryButton {
                                objectName: "gallery.openDialog"
                                text: "Mở hộp xác nhận"
                                onClicked: confirmModel.show("Mời Huyền về chỗ và gọi Khôi lên?",
                                                             "Huyền về chỗ, mic tắt.",
                                                             "Giữ nguyên", "Gọi Khôi lên", false, "Đang mời")
                            }
                            DangerButton {
                                objectName: "gallery.openDangerDialog"
                                text: "Hộp xác nhận nguy hiểm"
                                onClicked: confirmModel.show("Kết thúc lớp học?",
                                                             "Mọi học sinh sẽ rời lớp.",
                                                             "Ở lại lớp", "Kết thúc lớp", true, "Đang kết thúc…")
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: Theme.space12
                            SecondaryButton {
                                objectName: "gallery.toastInfo"
                                text: "Thông tin"
                                iconName: "info"
                                onClicked: toasts.show("info", "Đã gửi các nét vẽ lúc mất mạng")
                            }
                            SecondaryButton {
                                objectName: "gallery.toastSuccess"
                                text: "Thành công"
                                iconName: "circle-check"
                                onClicked: toasts.show("success", "Đã tắt mic cả lớp")
                            }
                            SecondaryButton {
                                objectName: "gallery.toastWarn"
                                text: "Cảnh báo"
                                iconName: "triangle-alert"
                                onClicked: toasts.show("warn", "Chưa áp cho 3 em", { action: "retry", actionLabel: "Thử lại" })
                            }
                            SecondaryButton {
                                objectName: "gallery.toastError"
                                text: "Lỗi"
                                iconName: "circle-alert"
                                onClicked: toasts.show("error", "Chưa thực hiện được. Kiểm tra mạng rồi bấm lại.", { action: "retry", actionLabel: "Thử lại" })
                            }
                        }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        objectName: "gallery.confirmDialog"
        model: confirmModel
    }

    ToastHost {
        objectName: "gallery.toastHost"
        anchors.fill: parent
        queue: toasts
    }

    // Shows the keyboard focus ring once the page is in its window.
    Component.onCompleted: Qt.callLater(() => focusedButton.forceActiveFocus(Qt.TabFocusReason)) // qmllint disable
}
