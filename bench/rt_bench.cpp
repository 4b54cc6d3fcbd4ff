// A burst on the control channel: 1,000 `roster.changed` notices within one second, sent over
// loopback by the local school's control channel (on its own thread) to a client whose socket
// runs on its own thread, with the teacher room's dispatch and paced re-reads on this thread.
// Reported per run: roster reads issued, the longest stall of this (interface) thread, and the time
// from the last notice to the start of the last roster read.
#include "common/http/http_server.h"
#include "devserver/rt/rt_server.h"
#include "rt/room_notice_router.h"
#include "rt/room_operations.h"
#include "rt/rt_client.h"
#include "rt/session_channel.h"
#include "rt/threaded_rt_link.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The school's control channel on a thread of its own.
class SchoolThread {
public:
    SchoolThread() {
        thread_.start();
        home_.moveToThread(&thread_);
        run([this] {
            http_ = new vl::HttpServer;
            vl::rt::server::RtServerHooks hooks;
            hooks.authenticate = [](const QString& token) -> std::optional<vl::rt::server::AccountInfo> {
                if (token == "bench-token") return vl::rt::server::AccountInfo{"t1", "k1"};
                return std::nullopt;
            };
            server_ = new vl::rt::server::RtServer(hooks);
            server_->mount(*http_);
            http_->listen(QHostAddress::LocalHost, 0);
            port_ = http_->serverPort();
        });
    }
    ~SchoolThread() {
        run([this] {
            delete server_;
            delete http_;
        });
        thread_.quit();
        thread_.wait();
    }
    void run(const std::function<void()>& f) { QMetaObject::invokeMethod(&home_, f, Qt::BlockingQueuedConnection); }

    // Sends `count` notices spread evenly over `spanMs`; records when the last one left.
    void burst(int count, int spanMs) {
        run([this, count, spanMs] {
            auto* timer = new QTimer(&home_);
            timer->setTimerType(Qt::PreciseTimer);
            auto sent = std::make_shared<int>(0);
            const auto start = Clock::now();
            QObject::connect(timer, &QTimer::timeout, timer, [this, timer, sent, count, spanMs, start] {
                // Catch up with the schedule: notice i leaves at i·span/count.
                const double elapsed = msSince(start, Clock::now());
                while (*sent < count && *sent * double(spanMs) / count <= elapsed) {
                    server_->notify("s1", {{"type", "roster.changed"}});
                    ++*sent;
                }
                if (*sent == count) {
                    lastNotice.store(Clock::now().time_since_epoch().count());
                    timer->deleteLater();
                }
            });
            timer->start(1);
        });
    }
    int watchers() {
        int n = 0;
        run([&] { n = int(server_->watchers("s1").size()); });
        return n;
    }

    quint16 port_ = 0;
    std::atomic<Clock::rep> lastNotice{0};

private:
    QThread thread_;
    QObject home_;
    vl::HttpServer* http_ = nullptr;
    vl::rt::server::RtServer* server_ = nullptr;
};

void waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

void BM_RosterBurst(benchmark::State& state) {
    constexpr int kNotices = 1000;
    constexpr int kQueryMs = 50; // simulated GraphQL round trip of the roster read
    for (auto _ : state) {
        SchoolThread school;
        const QUrl url(QStringLiteral("ws://127.0.0.1:%1/edu/ws").arg(school.port_));
        vl::rt::RtClient client(std::make_unique<vl::rt::ThreadedRtLink>(
            url, [](vl::rt::SubprotocolAnswer answer) { answer(QStringList{"bearer.bench-token", "velinora.rt.v1"}); }));

        vl::rt::PacedReads reads(vl::QtTimerFactory::instance(), vl::SystemRandom::instance());
        int rosterReads = 0;
        Clock::time_point lastReadStart{};
        bool inFlight = false;
        reads.registerQuery(vl::rt::op::kRoster, [&](std::function<void()> settled) {
            ++rosterReads;
            lastReadStart = Clock::now();
            inFlight = true;
            QTimer::singleShot(kQueryMs, [&inFlight, settled] {
                inFlight = false;
                settled();
            });
        });
        vl::rt::RoomNoticeRouter router(reads, [] { return vl::rt::RoomView{.rosterLoaded = true}; }, {});
        vl::rt::SessionChannel channel(client, vl::QtTimerFactory::instance(), vl::SystemRandom::instance());
        int notices = 0;
        channel.enter("s1", {.message = [&](const vl::rt::RtMessage& m) {
                                 if (m.type == QLatin1String("roster.changed")) ++notices;
                                 router.handle(m);
                             }},
                      true);
        waitFor([&] { return client.online() && school.watchers() == 1; }, 10'000);

        // Longest gap between ticks of a 1 ms heartbeat on this thread.
        double longestStallMs = 0;
        auto previous = Clock::now();
        QTimer heartbeat;
        heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            longestStallMs = std::max(longestStallMs, msSince(previous, now) - 1.0);
            previous = now;
        });
        heartbeat.start(1);

        school.burst(kNotices, 1000);
        waitFor([&] { return notices >= kNotices; }, 20'000);
        // Quiet until every scheduled read ran and settled.
        waitFor([&] {
            const auto* r = reads.refetch(vl::rt::op::kRoster);
            return !r->pending() && !inFlight && msSince(lastReadStart, Clock::now()) > 600;
        }, 20'000);
        heartbeat.stop();

        const Clock::time_point lastNotice{Clock::duration(school.lastNotice.load())};
        state.counters["notices"] = notices;
        state.counters["roster_reads"] = rosterReads;
        state.counters["ui_stall_max_ms"] = longestStallMs;
        state.counters["last_notice_to_last_read_ms"] = msSince(lastNotice, lastReadStart);
        channel.leave();
    }
}
BENCHMARK(BM_RosterBurst)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
