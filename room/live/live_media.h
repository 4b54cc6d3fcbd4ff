#pragma once
// The class's media as the room screen shows it: the media room connected with the class's token
// (and kept connected: reconnection, a new token when the old one is lost), the video wall's tiles
// with their names, microphones, cameras and quality bars, the pages of the wall with camera video
// received only for the page shown, the banner, the weak-network fallback ("Chỉ còn tiếng") and
// "play again". What decides the class's fate (another device took this place, the room closed, a
// refusal) goes to the room through its events.
#include "room/live/tile_list_model.h"
#include "room/live/tile_pages.h"
#include "room/media/class_media.h"
#include "room/media/room_connection.h"
#include "room/quality/remote_quality.h"
#include "room/quality/weak_network_fallback.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace vl::room {

class RoomStatsSource;

struct LiveMediaSetup {
    ClassMediaSetup media;  // rooms, clock, timers, random, wake lock, the token request, origin, language
    // The weak-network toast ("Mạng yếu — tạm tắt hình để giữ tiếng").
    std::function<void(const QString& text)> toast{};
};

struct LiveMediaEvents {
    std::function<void(const RoomConnection& connection)> tokenArrived{};
    std::function<void()> ended{};
    std::function<void(const QString& deviceLabel)> switched{};
    std::function<void(const QString& flash)> leaveWithFlash{};
};

class LiveMedia : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LiveMedia)
    QML_UNCREATABLE("Made by the room.")
    Q_PROPERTY(vl::room::TileListModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(int page READ page NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagesChanged)
    Q_PROPERTY(int columns READ columns NOTIFY pagesChanged)
    Q_PROPERTY(int rows READ rows NOTIFY pagesChanged)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString bannerKind READ bannerKind NOTIFY changed)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY changed)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool audioBlocked READ audioBlocked NOTIFY changed)
    Q_PROPERTY(int signalBars READ signalBars NOTIFY changed)
public:
    LiveMedia(LiveMediaSetup setup, QObject* parent = nullptr);
    ~LiveMedia() override;

    void setEvents(LiveMediaEvents events) { events_ = std::move(events); }
    // Connects with the token the class was entered with.
    void start(const RoomConnection& connection);
    // The room is leaving: the media room is left, nothing is reported any more.
    void close();
    ClassMedia& media() { return *media_; }

    TileListModel* tiles() { return &tiles_; }
    int page() const { return page_; }
    int pageCount() const;
    int columns() const { return grid_.columns; }
    int rows() const { return grid_.rows; }
    QString state() const;        // "idle", "connecting", "connected", "reconnecting", "disconnected", "failed"
    QString bannerKind() const;   // "", "mediaDown", "netFlaky"
    QString bannerTitle() const;
    QString bannerText() const;
    bool audioBlocked() const;
    int signalBars() const;       // 1–3; 0 while sending or unknown

    // The wall's size in pixels: how many tiles a page holds.
    Q_INVOKABLE void setWallSize(int width, int height);
    Q_INVOKABLE void showPage(int page);
    // "Phát lại".
    Q_INVOKABLE void startAudio();
    // Shows the video of a track in `sink` at about `width` × `height` (0 × 0: hidden), and stops.
    Q_INVOKABLE void attachVideo(const QString& trackId, QObject* sink, int width, int height);
    Q_INVOKABLE void detachVideo(const QString& trackId, QObject* sink);
    // A text of the class's room table (Vietnamese or English by the class's language).
    Q_INVOKABLE QString t(const QString& key, const QVariantMap& params = {}) const;

    // The identities whose camera video is received now.
    QStringList receivingVideo() const;

signals:
    void changed();
    void pagesChanged();

private:
    void rebuild();
    void replanVideo();
    std::optional<NetLevel> ownLevel() const;

    LiveMediaSetup setup_;
    LiveMediaEvents events_;
    std::unique_ptr<ClassMedia> media_;
    std::unique_ptr<RoomStatsSource> stats_;
    std::unique_ptr<RemoteQuality> quality_;
    std::unique_ptr<WeakNetworkFallback> fallback_;
    TileListModel tiles_;
    TileGrid grid_;
    int page_ = 0;
    QStringList onPage_;
    bool started_ = false;
    bool closed_ = false;
};

} // namespace vl::room
