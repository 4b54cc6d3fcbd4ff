// ClassroomMe against velinora-devserver over loopback, from this second process: the server is
// started as a child with --demo, one teacher signs in, then N keep-alive connections each send
// one request after another for a fixed time. Reported per run: requests per second, and the
// median and 99th-percentile latency (from writing a request to reading its whole answer).
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Length in milliseconds of the timed load phase; draining answers still in flight can stretch a
// run beyond it.
constexpr int kRunMs = 3'000;

// The child server process and what signing in produced; filled by startServer and read by every
// load run.
struct Server {
    QProcess process;
    quint16 port = 0;
    QByteArray token;
    QByteArray deviceKey;
};
// Set in main only when startServer succeeds; stays null otherwise, and the benchmark then skips
// itself.
Server* server = nullptr;

QByteArray randomKey() {
    QByteArray bytes(32, '\0');
    // Fills the 32 bytes as 8 words of 4 bytes each; 32 bytes come out as 43 base64url characters
    // with the padding left off.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 8);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray graphqlRequest(const QByteArray& body, const QByteArray& deviceKey, const QByteArray& token) {
    QByteArray r = "POST /edu/graphql HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "X-Requested-With: velinora\r\nX-Request-ID: w-0123456789abcdef0123456789abcdef\r\n"
                   "X-Velinora-Device: " + deviceKey + "\r\n";
    // The sign-in request goes out with an empty token, so it carries no Authorization header.
    if (!token.isEmpty()) r += "Authorization: Bearer " + token + "\r\n";
    r += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    return r;
}

const QByteArray kMeBody =
    R"({"operationName":"ClassroomMe","query":"query ClassroomMe {\n  me {\n    ...ViewerFields\n  }\n  signedOutReason\n}\nfragment ViewerFields on Viewer {\n  id\n  __typename\n  fullName\n  givenName\n  kind\n  roles\n  school {\n    __typename\n    code\n    name\n  }\n}\n","variables":{}})";

// Bytes of one whole response at the front of `buffer`, or 0 while it is incomplete.
qsizetype responseLength(const QByteArray& buffer) {
    // The header block ends at the first blank line; nothing counts as complete until it has
    // arrived.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return 0;
    const QByteArrayView head(buffer.constData(), end);
    const qsizetype at = head.indexOf("Content-Length: ");
    // A response without a Content-Length header is taken as headers only.
    if (at < 0) return end + 4;
    qsizetype length = 0;
    // 16 is the length of "Content-Length: "; digits are read up to the first non-digit. For a
    // 100-byte head with length 12, the response is complete once the buffer holds 100 + 4 + 12 =
    // 116 bytes.
    for (qsizetype i = at + 16; i < head.size() && head[i] >= '0' && head[i] <= '9'; ++i)
        length = length * 10 + (head[i] - '0');
    return buffer.size() >= end + 4 + length ? end + 4 + length : 0;
}

// One blocking exchange, for signing in.
QByteArray exchangeOnce(quint16 port, const QByteArray& request) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(10'000)) return {};
    socket.write(request);
    QByteArray buffer;
    while (!responseLength(buffer) && socket.waitForReadyRead(10'000)) buffer += socket.readAll();
    // Returns only the body after the header block, which the caller parses as JSON.
    return buffer.mid(buffer.indexOf("\r\n\r\n") + 4);
}

bool startServer(Server& s) {
    s.process.setProgram(QStringLiteral(VELINORA_DEVSERVER_PATH));
    // Port 0 lets the server pick a free port, which is why its output has to be read to learn it.
    s.process.setArguments({"--port", "0", "--demo"});
    s.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    s.process.start();
    QByteArray out;
    // Reads stdout until a whole "listening on" line has arrived; the port is the number after
    // that line's last colon. Gives up when no output comes for 15 seconds, leaving port at 0.
    while (s.process.waitForReadyRead(15'000)) {
        out += s.process.readAllStandardOutput();
        const qsizetype at = out.indexOf("listening on ");
        if (at >= 0 && out.indexOf('\n', at) > 0) {
            const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
            s.port = quint16(line.mid(line.lastIndexOf(':') + 1).toUInt());
            break;
        }
    }
    if (!s.port) return false;
    s.deviceKey = randomKey();
    const QByteArray login =
        R"({"operationName":"ClassroomLogin","query":"mutation ClassroomLogin($input: LoginInput!) { login(input: $input) { status sessionToken } }",)"
        R"("variables":{"input":{"username":"huong.nguyen","password":"Bangxanh2025","schoolCode":"demo","surface":"CLASSROOM","client":"WEB","device":{"platform":"MACOS","label":"bench"}}}})";
    const QJsonObject answer = QJsonDocument::fromJson(exchangeOnce(s.port, graphqlRequest(login, s.deviceKey, {}))).object();
    // An answer that is not JSON or has no data.login.sessionToken leaves the token empty, and
    // startServer then returns false.
    s.token = answer.value("data")["login"]["sessionToken"].toString().toUtf8();
    return !s.token.isEmpty();
}

struct LoadResult {
    qint64 requests = 0;
    qint64 failures = 0;
    double seconds = 0;
    std::vector<qint64> latenciesNs;
};

// `connections` keep-alive connections, each with one request in flight, for `runMs`.
LoadResult runLoad(int connections, int runMs) {
    const QByteArray request = graphqlRequest(kMeBody, server->deviceKey, server->token);
    struct Conn {
        std::unique_ptr<QTcpSocket> socket;
        QByteArray buffer;
        qint64 sentAt = 0;
    };
    // Sized once and never resized, since each readyRead handler keeps a pointer to its element.
    std::vector<Conn> conns(connections);
    LoadResult result;
    // Reserved up front so the vector does not reallocate while latencies are being recorded.
    result.latenciesNs.reserve(200'000);
    QElapsedTimer clock;
    QEventLoop loop;
    bool stopping = false;
    int inFlight = 0;

    // Records the send time for this connection's latency, then counts the request as in flight
    // until its whole answer is parsed.
    auto sendNext = [&](Conn& c) {
        c.sentAt = clock.nsecsElapsed();
        c.socket->write(request);
        ++inFlight;
    };
    for (Conn& c : conns) {
        c.socket = std::make_unique<QTcpSocket>();
        c.socket->connectToHost(QHostAddress::LocalHost, server->port);
        c.socket->waitForConnected(10'000);
        c.socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        QObject::connect(c.socket.get(), &QTcpSocket::readyRead, &loop, [&, conn = &c] {
            conn->buffer += conn->socket->readAll();
            // One read may complete several answers, or none; each complete answer is removed from
            // the front and the rest stays buffered.
            while (const qsizetype n = responseLength(conn->buffer)) {
                // An answer that is not a 200 is counted as a failure but still counts as a
                // request and as a latency sample.
                if (!conn->buffer.startsWith("HTTP/1.1 200")) ++result.failures;
                conn->buffer.remove(0, n);
                --inFlight;
                ++result.requests;
                result.latenciesNs.push_back(clock.nsecsElapsed() - conn->sentAt);
                // After the stop flag is set no new requests go out, and the loop ends once the
                // last outstanding answer has come back.
                if (!stopping) sendNext(*conn);
                else if (inFlight == 0) loop.quit();
            }
        });
    }
    clock.start();
    for (Conn& c : conns) sendNext(c);
    QTimer::singleShot(runMs, &loop, [&] { stopping = true; });
    // Ends the loop 10 seconds after the stop flag even if answers are still outstanding.
    QTimer::singleShot(runMs + 10'000, &loop, &QEventLoop::quit);  // answers that never come
    loop.exec();
    // Measured up to the end of draining, so the elapsed time includes the wait for the last
    // answers.
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    return result;
}

// Takes the vector by reference because nth_element reorders it in place. The index is p times the
// count, capped at the last element: with 1000 samples, p = 0.99 picks index 990 and p = 0.5 picks
// index 500. The result is converted from nanoseconds to microseconds.
double percentileUs(std::vector<qint64>& values, double p) {
    if (values.empty()) return 0;
    const std::size_t index = std::min(values.size() - 1, std::size_t(p * double(values.size())));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(index), values.end());
    return double(values[index]) / 1e3;
}

void BM_ClassroomMeOverLoopback(benchmark::State& state) {
    if (!server) {
        state.SkipWithError("velinora-devserver did not start");
        return;
    }
    for (auto _ : state) {
        LoadResult r = runLoad(int(state.range(0)), kRunMs);
        state.SetIterationTime(r.seconds);
        state.counters["requests"] = double(r.requests);
        state.counters["failures"] = double(r.failures);
        // Throughput is divided by the whole measured time, draining included.
        state.counters["rps"] = double(r.requests) / r.seconds;
        state.counters["p50_us"] = percentileUs(r.latenciesNs, 0.50);
        state.counters["p99_us"] = percentileUs(r.latenciesNs, 0.99);
    }
}
// Exactly one iteration per connection count, timed by the run's own clock via SetIterationTime.
BENCHMARK(BM_ClassroomMeOverLoopback)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Server s;
    // When sign-in fails the benchmarks still run, but they report a skip instead of load.
    if (startServer(s)) server = &s;
    else std::fprintf(stderr, "bench_devserver: velinora-devserver did not start or sign-in failed\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The child server is killed after every benchmark has finished.
    s.process.kill();
    s.process.waitForFinished(5'000);
    return 0;
}
