#pragma once
// Incremental, strict parser for HTTP/1.0 and HTTP/1.1 requests. Bytes are fed in any chunks; the
// parser stops at each request boundary, so bytes of a following (pipelined) request stay buffered.
//
// Usage: feed(), then advance(). At HeadReady the caller looks at head() and calls acceptBody() with
// the body limit that applies to it; a declared body over that limit fails with 413 before any body
// byte is read. At Complete, takeRequest() hands the request over and the parser starts on the next.
#include "common/http/http_request.h"

#include <QByteArray>
#include <QByteArrayView>

namespace vl {

struct HttpParseLimits {
    // Request line, header fields and the blank line that ends them (leading blank lines included).
    qsizetype maxHeaderBytes = 16 * 1024;
    int maxHeaderFields = 100;
};

struct HttpParseError {
    int status = 0;       // the status to answer with: 400, 413, 417, 431, 501, 505
    QByteArray message;   // short English explanation, safe to send back
};

class HttpRequestParser {
public:
    enum class State { Head, HeadReady, Body, Complete, Failed };

    explicit HttpRequestParser(HttpParseLimits limits = {});

    void feed(QByteArrayView bytes);
    // Parses as far as the buffered bytes allow and returns the resulting state.
    State advance();
    State state() const { return state_; }

    // Valid from HeadReady on.
    const HttpRequestHead& head() const { return request_; }
    // Bytes the head took from the input, leading blank lines included (valid from HeadReady on).
    qsizetype headLength() const { return headLength_; }

    // Leaves HeadReady: fails with 413 when the declared body is larger than `maxBodyBytes`.
    State acceptBody(qint64 maxBodyBytes);
    // Body bytes still to come (Body state), 0 otherwise.
    qint64 bodyBytesRemaining() const;

    // Complete → Head. Bytes after the request stay buffered for the next one.
    HttpRequest takeRequest();

    const HttpParseError& error() const { return error_; }

    qsizetype bufferedBytes() const { return buffer_.size(); }
    QByteArray takeBuffered();

private:
    State parseHead();
    State parseFields(qsizetype end);
    State fail(int status, QByteArray message);

    HttpParseLimits limits_;
    State state_ = State::Head;
    QByteArray buffer_;
    HttpRequest request_;
    qsizetype headLength_ = 0;
    // Progress through an incomplete head, so each byte is examined once however it arrives.
    qsizetype skipped_ = 0;   // blank lines dropped before the request line
    qsizetype scanned_ = 0;   // bytes of buffer_ already checked
    qsizetype lineEnd_ = -1;  // end of the request line, once seen
    HttpParseError error_;
};

} // namespace vl
