#pragma once
// The answer side of a request that the request log follows: sending records the status and the
// time taken, and marks the response so that the server's response filter does not log it again.
#include "common/http/http_responder.h"
#include "devserver/control/request_log.h"

namespace vl::devserver {

// Response header set on logged answers; the server's response filter removes it before sending.
inline constexpr char kLoggedMarkerHeader[] = "X-Velinora-Logged";

class LoggedReply {
public:
    // Without a log, sending is plain sending.
    LoggedReply(RequestLog* log, quint64 logId, HttpResponder out)
        : log_(log), logId_(logId), out_(std::move(out)) {}

    void send(HttpResponse response) {
        if (log_ && !out_.hasAnswered()) {
            log_->finish(logId_, response.status);
            response.headers.set(kLoggedMarkerHeader, "1");
        }
        out_.send(std::move(response));
    }
    // Notes that the connection is being dropped instead of answered.
    void noteDropped() {
        if (log_) log_->drop(logId_);
    }

    bool isConnected() const { return out_.isConnected(); }
    HttpResponder& responder() { return out_; }
    quint64 logId() const { return logId_; }

private:
    RequestLog* log_;
    quint64 logId_;
    HttpResponder out_;
};

} // namespace vl::devserver
