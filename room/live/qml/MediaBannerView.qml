import QtQuick
import Velinora.Ui
import Velinora.Room

// The media banner: the class's sound and video are interrupted, or this computer's network is
// weak and reconnecting; "Phát lại" when the sound is blocked.
Column {
    id: root
    required property LiveMedia media
    spacing: Theme.space8

    Banner {
        objectName: "room.mediaBanner"
        width: root.width
        visible: root.media.bannerKind.length > 0
        kind: root.media.bannerKind === "mediaDown" ? "danger" : "warning"
        title: root.media.bannerTitle
        text: root.media.bannerText
    }
    Banner {
        objectName: "room.audioBlocked"
        width: root.width
        visible: root.media.audioBlocked
        kind: "info"
        text: ""
        actionText: root.media.t("playAgain")
        onActionTriggered: root.media.startAudio()
    }
}
