/*
 * Parses requests incrementally. parseHead() drops leading blank lines, checks only newly arrived
 * bytes for bare CR or LF and for the blank line, and validates the request line as soon as its
 * CRLF arrives; parseFields() then checks the fields and derives length, expectation and
 * keep-alive. skipped_, scanned_ and lineEnd_ carry progress between calls and are reset when a
 * head completes or takeBuffered() drops a partial one. In Body, advance() waits until
 * contentLength bytes are buffered, cuts them off and leaves the rest. Errors go through fail(),
 * which records the status and message and leaves the parser in Failed.
 */
#include "common/http/http_request_parser.h"

#include <optional>

namespace vl {
namespace {

// RFC 9110 token characters.
bool isTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool isToken(QByteArrayView s) {
    if (s.isEmpty()) return false;
    for (char c : s) {
        if (!isTokenChar(c)) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Visible ASCII except '#': a fragment never belongs in a request target.
bool isTargetChar(char c) { return c > 0x20 && c < 0x7f && c != '#'; }

// Field values: visible ASCII, space, tab and obs-text; no other control characters.
bool isFieldValueChar(char c) {
    // Cast to unsigned so obs-text bytes of 0x80 and above compare as large values rather than
    // negative ones.
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7f);
}

QByteArrayView trimSpaceAndTab(QByteArrayView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.sliced(b, e - b);
}

// A '\n' without its '\r', or a '\r' followed by anything but '\n', in [from, to).
bool hasBareLineBreak(const QByteArray& buf, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        // An LF at offset 0 has no CR before it and counts as bare.
        if (buf[i] == '\n' && (i == 0 || buf[i - 1] != '\r')) return true;
        // A CR in the last position of the range is not flagged: its LF may not have arrived yet,
        // as in "GET / HTTP/1.1\r".
        if (buf[i] == '\r' && i + 1 < to && buf[i + 1] != '\n') return true;
    }
    return false;
}

// Request line: method SP origin-form-target SP version.
std::optional<HttpParseError> parseRequestLine(QByteArrayView line, HttpRequestHead& out) {
    const qsizetype sp1 = line.indexOf(' ');
    const qsizetype sp2 = sp1 < 0 ? -1 : line.indexOf(' ', sp1 + 1);
    // Requires exactly two spaces, a non-empty method and a non-empty target. Example: "GET  /
    // HTTP/1.1" gives sp1 3 and sp2 4, so sp2 <= sp1 + 1 fails.
    if (sp1 <= 0 || sp2 <= sp1 + 1 || line.indexOf(' ', sp2 + 1) >= 0) {
        return HttpParseError{400, "malformed request line"};
    }
    const QByteArrayView method = line.first(sp1);
    const QByteArrayView target = line.sliced(sp1 + 1, sp2 - sp1 - 1);
    const QByteArrayView version = line.sliced(sp2 + 1);
    if (!isToken(method)) return HttpParseError{400, "malformed method"};
    // The target has at least one byte here, because sp2 > sp1 + 1.
    if (target.front() != '/') return HttpParseError{400, "only origin-form request targets are accepted"};
    for (char c : target) {
        if (!isTargetChar(c)) return HttpParseError{400, "malformed request target"};
    }
    if (version == "HTTP/1.1") {
        out.versionMinor = 1;
    } else if (version == "HTTP/1.0") {
        out.versionMinor = 0;
    } else if (version.size() == 8 && version.startsWith("HTTP/") && isDigit(version[5]) && version[6] == '.' &&
               isDigit(version[7])) {
        return HttpParseError{505, "HTTP version not supported"};
    } else {
        return HttpParseError{400, "malformed HTTP version"};
    }
    out.method = method.toByteArray();
    out.target = target.toByteArray();
    // Splits at the first '?': "/p/q?x=1&y=%20" gives path "/p/q" and query "x=1&y=%20".
    const qsizetype q = target.indexOf('?');
    out.path = (q < 0 ? target : target.first(q)).toByteArray();
    out.query = q < 0 ? QByteArray() : target.sliced(q + 1).toByteArray();
    return std::nullopt;
}

constexpr int kMaxContentLengthDigits = 18; // keeps the value inside qint64

} // namespace

HttpRequestParser::HttpRequestParser(HttpParseLimits limits) : limits_(limits) {}

void HttpRequestParser::feed(QByteArrayView bytes) {
    buffer_.append(bytes);
}

HttpRequestParser::State HttpRequestParser::advance() {
    switch (state_) {
    case State::Head:
        return parseHead();
    case State::Body:
        // Any bytes past the body stay in buffer_ for the next request; a zero length completes at
        // once.
        if (buffer_.size() >= request_.contentLength) {
            request_.body = buffer_.left(request_.contentLength);
            buffer_.remove(0, request_.contentLength);
            state_ = State::Complete;
        }
        return state_;
    case State::HeadReady:
    case State::Complete:
    case State::Failed:
        return state_;
    }
    return state_;
}

HttpRequestParser::State HttpRequestParser::acceptBody(qint64 maxBodyBytes) {
    if (state_ != State::HeadReady) return state_;
    // Checked before entering Body, so no body byte is needed; a length equal to the limit is
    // accepted.
    if (request_.contentLength > maxBodyBytes) return fail(413, "request body too large");
    state_ = State::Body;
    return advance();
}

qint64 HttpRequestParser::bodyBytesRemaining() const {
    if (state_ != State::HeadReady && state_ != State::Body) return 0;
    // Clamped at 0 when buffer_ already holds more than the body.
    return qMax<qint64>(0, request_.contentLength - buffer_.size());
}

HttpRequest HttpRequestParser::takeRequest() {
    // Outside Complete, it returns an empty request and leaves the state unchanged.
    if (state_ != State::Complete) return {};
    HttpRequest out = std::move(request_);
    request_ = {};
    headLength_ = 0;
    state_ = State::Head;
    return out;
}

QByteArray HttpRequestParser::takeBuffered() {
    // In HeadReady, request_ is kept, so head() and headLength() stay valid after the buffer is
    // taken.
    if (state_ == State::Head) {
        // A partly read head goes with its bytes.
        request_ = {};
        skipped_ = 0;
        scanned_ = 0;
        lineEnd_ = -1;
    }
    return std::exchange(buffer_, {});
}

HttpRequestParser::State HttpRequestParser::fail(int status, QByteArray message) {
    error_ = {status, std::move(message)};
    state_ = State::Failed;
    return state_;
}

HttpRequestParser::State HttpRequestParser::parseHead() {
    // Blank lines are dropped only before scanning begins.
    if (scanned_ == 0) {
        // Blank lines before a request line are tolerated (RFC 9112 §2.2).
        qsizetype lead = 0;
        while (lead + 1 < buffer_.size() && buffer_[lead] == '\r' && buffer_[lead + 1] == '\n') lead += 2;
        if (lead > 0) {
            buffer_.remove(0, lead);
            skipped_ += lead;
            // Dropped blank lines count against the head limit.
            if (skipped_ > limits_.maxHeaderBytes) return fail(431, "request head too large");
        }
        // A lone CR may be the start of another blank line, so the parser waits.
        if (buffer_.isEmpty() || buffer_ == "\r") return state_;
    }

    const qsizetype from = scanned_;
    // The search restarts 3 bytes before the old scan end, so a terminator split across feeds is
    // found: a buffer ending "\r\n\r" followed by "\n" matches.
    const qsizetype end = buffer_.indexOf("\r\n\r\n", qMax<qsizetype>(0, from - 3));
    const qsizetype scanTo = end < 0 ? buffer_.size() : end + 4;
    // Starting one byte back rechecks a CR at the old end now that the byte after it has arrived.
    if (hasBareLineBreak(buffer_, qMax<qsizetype>(0, from - 1), scanTo)) return fail(400, "bare CR or LF in request head");
    scanned_ = scanTo;
    // The limit applies even without a terminator, so a head that never ends still fails with 431.
    if (skipped_ + scanTo > limits_.maxHeaderBytes) return fail(431, "request head too large");

    // The request line is checked as soon as it is complete.
    if (lineEnd_ < 0) {
        const qsizetype lineEnd = buffer_.indexOf("\r\n", qMax<qsizetype>(0, from - 1));
        if (lineEnd < 0) return state_;
        lineEnd_ = lineEnd;
        if (auto error = parseRequestLine(QByteArrayView(buffer_).first(lineEnd), request_)) {
            return fail(error->status, error->message);
        }
    }
    if (end < 0) return state_;
    if (parseFields(end) == State::Failed) return state_;

    // Includes the dropped blank lines: "\r\n\r\nGET / HTTP/1.1\r\nHost: a\r\n\r\n" gives 4 + 25 +
    // 2 = 31.
    headLength_ = skipped_ + end + 4;
    buffer_.remove(0, end + 4);
    skipped_ = 0;
    scanned_ = 0;
    lineEnd_ = -1;
    state_ = State::HeadReady;
    return state_;
}

// Header fields between the request line and the blank line ending at `end`, then the rules that
// depend on them.
HttpRequestParser::State HttpRequestParser::parseFields(qsizetype end) {
    HttpRequestHead& request = request_;
    // Fields run from after the request line up to and including the CRLF at end. With no fields,
    // lineEnd_ equals end and the loop does not run.
    qsizetype pos = lineEnd_ + 2;
    while (pos < end + 2) {
        const qsizetype eol = buffer_.indexOf("\r\n", pos);
        // A CRLF always exists before end + 2, and a field line is never empty here, since an
        // empty line would have ended the head earlier.
        const QByteArrayView field = QByteArrayView(buffer_).sliced(pos, eol - pos);
        pos = eol + 2;
        if (field.front() == ' ' || field.front() == '\t') return fail(400, "folded header lines are not accepted");
        const qsizetype colon = field.indexOf(':');
        // A colon at 0 means an empty name; a name that is not a token, as in "Host :", also
        // fails.
        if (colon <= 0 || !isToken(field.first(colon))) return fail(400, "malformed header field");
        const QByteArrayView value = trimSpaceAndTab(field.sliced(colon + 1));
        for (char c : value) {
            if (!isFieldValueChar(c)) return fail(400, "control character in header value");
        }
        // Checked before adding, so maxHeaderFields fields pass and one more fails.
        if (request.headers.size() >= limits_.maxHeaderFields) return fail(431, "too many header fields");
        request.headers.add(field.first(colon).toByteArray(), value.toByteArray());
    }

    const HttpHeaders& h = request.headers;
    const bool v11 = request.versionMinor == 1;
    const int hosts = h.count("host");
    // HTTP/1.1 needs exactly one Host; HTTP/1.0 allows none or one.
    if (v11 ? hosts != 1 : hosts > 1) return fail(400, "a request needs exactly one Host header");

    if (h.contains("transfer-encoding")) {
        if (h.contains("content-length")) return fail(400, "both Transfer-Encoding and Content-Length");
        return fail(501, "transfer codings are not supported for request bodies");
    }

    const QList<QByteArray> lengths = h.values("content-length");
    if (!lengths.isEmpty()) {
        for (const QByteArray& v : lengths) {
            // Every value must be non-empty, digits only and byte-equal to the first, so "1, 1",
            // "+1" and "1" next to "2" all fail.
            if (v.isEmpty() || v != lengths.front()) return fail(400, "invalid Content-Length");
            for (char c : v) {
                if (!isDigit(c)) return fail(400, "invalid Content-Length");
            }
        }
        QByteArrayView digits = lengths.front();
        while (digits.size() > 1 && digits.front() == '0') digits = digits.sliced(1);
        if (digits.size() > kMaxContentLengthDigits) return fail(413, "request body too large");
        request.contentLength = digits.toLongLong();
    }

    if (h.contains("expect")) {
        // Exactly one Expect field, equal to "100-continue" in any case; HTTP/1.0 accepts it but
        // does not honour it.
        if (h.count("expect") != 1 || !httpNameEquals(h.value("expect"), "100-continue")) {
            return fail(417, "unsupported expectation");
        }
        request.expectsContinue = v11;
    }

    // HTTP/1.1 stays open unless "close" is listed; HTTP/1.0 stays open only with "keep-alive".
    request.keepAlive = v11 ? !h.hasToken("connection", "close") : h.hasToken("connection", "keep-alive");
    // Returning the unchanged state signals success; parseHead() checks only for Failed.
    return state_;
}

} // namespace vl
