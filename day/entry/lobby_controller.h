#pragma once
// The teacher's side of a class session's lobby: who waits (re-read when the control channel says
// the lobby changed, paced), the pill's text and its one button, the pop-up's rows, and letting
// students in, one admission at a time. The pill's button lets in exactly the students shown when
// it was pressed; whoever queues afterwards keeps waiting. While the control channel is down the
// buttons are off.
#include "day/entry/lobby_items.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

namespace vl {
class Clock;
class TextTable;
class Timer;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
namespace rt { class PacedRefetch; class SessionChannel; }
} // namespace vl

namespace vl::day {

// How often the rows' "chờ n phút" are brought up to date.
inline constexpr qint64 kLobbyMinuteMs = 30'000;

struct LobbySetup {
    api::cache::CachedApiClient* api = nullptr;
    rt::SessionChannel* channel = nullptr;  // mounted on the session by the room
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    // Told after students were let in (the room re-reads the session).
    std::function<void()> admitted{};
};

class LobbyController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(LobbyController)
    QML_UNCREATABLE("Made by the room.")
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
    Q_PROPERTY(QString pillAction READ pillAction NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool admitting READ admitting NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    // Empty until start(): the room knows its class session once it holds its token.
    explicit LobbyController(LobbySetup setup, QObject* parent = nullptr);
    ~LobbyController() override;

    // Reads the lobby of `sessionId` and keeps it fresh from the channel's notices; once.
    void start(const QString& sessionId);

    int waiting() const { return int(items_.size()); }
    QString pillText() const;
    QString pillAction() const;
    // One map per waiting student: id, fullName, initials, waited, otherDevice, leftApp, admitting.
    QVariantList rows() const;
    bool admitting() const { return !inFlight_.isEmpty(); }
    bool offline() const { return offline_; }
    QString error() const { return error_; }
    const std::vector<LobbyItem>& items() const { return items_; }

    // The pill's button: every student shown now. False when nothing was sent.
    Q_INVOKABLE bool admitShown();
    // A row's "Cho vào".
    Q_INVOKABLE bool admit(const QString& entryId);
    Q_INVOKABLE void clearError();

    // The control channel went down or came back.
    void setOffline(bool offline);
    // Re-reads the lobby now (after the room's own actions).
    void reread();

signals:
    void changed();
    // A failed admission from the pill: the pop-up opens to show why.
    void showPopup();

private:
    bool send(const QStringList& ids, bool fromPill);
    void read(std::function<void()> settled);
    void land(const QJsonArray& lobby);

    LobbySetup setup_;
    QString sessionId_;
    std::vector<LobbyItem> items_;
    QStringList inFlight_;
    QString error_;
    bool offline_ = false;
    rt::PacedRefetch* refresh_ = nullptr;  // owned by the channel
    std::unique_ptr<Timer> minute_;
};

} // namespace vl::day
