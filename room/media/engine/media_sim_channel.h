#pragma once
// The synthetic media side channel of one room: a WebSocket from the local school carrying the
// network conditions and speaking levels the synthetic engine turns into media. It reconnects
// every 2 s while started; a frame that cannot be read is skipped.
#include "room/media/engine/media_sim_message.h"
#include "room/media/engine/signal_socket.h"

#include <QUrl>
#include <functional>
#include <memory>

namespace vl {
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

inline constexpr qint64 kMediaSimRetryMs = 2'000;

class MediaSimChannel {
public:
    struct Events {
        std::function<void(const MediaSimNet& net)> net;
        std::function<void(const MediaSimLevel& level)> level;
    };

    MediaSimChannel(SignalSocketFactory& sockets, TimerFactory& timers);
    ~MediaSimChannel();
    MediaSimChannel(const MediaSimChannel&) = delete;
    MediaSimChannel& operator=(const MediaSimChannel&) = delete;

    void setEvents(Events events) { events_ = std::move(events); }
    // `url` carries the token: never logged.
    void start(const QUrl& url);
    // The address for the next connection (a refreshed token); the open one stays.
    void setUrl(const QUrl& url) { url_ = url; }
    void stop();
    bool isOpen() const { return open_; }

private:
    void connectNow();
    void frame(const QString& text);

    SignalSocketFactory& sockets_;
    Events events_;
    QUrl url_;
    bool started_ = false;
    bool open_ = false;
    quint64 generation_ = 0;
    std::unique_ptr<SignalSocket> socket_;
    std::unique_ptr<Timer> retry_;
    std::unique_ptr<Timer> reaper_;
    std::vector<std::unique_ptr<SignalSocket>> retired_;
};

} // namespace vl::room
