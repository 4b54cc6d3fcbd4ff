/*
 * Keeps the session token and device key in memory after one read of the credential store through
 * the bridge, and counts a generation for each token change. prepare queues callers and starts at
 * most one read at a time. startRead sends the token and device-key calls together, finishRead
 * waits for both answers, and readTimedOut fails the queue if the bound timer fires first. A
 * serial number ties each answer to the read that asked for it, so answers to an abandoned read
 * are ignored.
 */
#include "app/api/session_credentials.h"

#include <QDebug>
#include <QPointer>

namespace vl::api {

using bridge::Empty;
using bridge::Reply;
using bridge::Result;

QString credentialReadTimeoutText() { return QStringLiteral("the credential store did not answer in time"); }

SessionCredentials::SessionCredentials(bridge::Bridge& bridge, QObject* parent)
    : SessionCredentials(bridge, QtTimerFactory::instance(), parent) {}

SessionCredentials::SessionCredentials(bridge::Bridge& bridge, TimerFactory& timers, QObject* parent)
    : QObject(parent), bridge_(bridge), readBound_(timers.create([this] { readTimedOut(); })) {}

SessionCredentials::~SessionCredentials() = default;

void SessionCredentials::prepare(Reply<Credentials> reply) {
    // Once loaded, answers at once with the values in memory; only reload() sends the next caller
    // back to the store.
    if (loaded_) return reply(Result<Credentials>::success({token_, deviceKey_, generation_}));
    waiting_.push_back(std::move(reply));
    // Callers arriving during a read only join waiting_ and share its result and its time bound.
    if (!reading_) startRead();
}

void SessionCredentials::startRead() {
    reading_ = true;
    readBound_->start(kCredentialReadBoundMs);
    // Two parts, the token and the device key; they may answer in either order.
    partsLeft_ = 2;
    readToken_.reset();
    readKey_.clear();
    readError_ = QString();
    // A new serial makes the callbacks of any earlier, timed-out read return without touching this
    // one.
    const quint64 serial = ++readSerial_;
    QPointer<SessionCredentials> self(this);
    bridge_.getToken([self, serial](const Result<std::optional<QString>>& r) {
        if (!self || serial != self->readSerial_) return;
        if (!r.ok()) self->readError_ = r.error;
        else self->readToken_ = r.value;
        self->finishRead();
    });
    bridge_.getDeviceKey([self, serial](const Result<QString>& r) {
        if (!self || serial != self->readSerial_) return;
        if (!r.ok()) {
            // A key failure is recorded only when no error is there yet, while a token failure
            // overwrites it, so the token's error wins when both fail.
            if (self->readError_.isNull()) self->readError_ = r.error;
        } else {
            self->readKey_ = r.value;
        }
        self->finishRead();
    });
}

void SessionCredentials::finishRead() {
    // With partsLeft_ at 2, the first answer leaves 1 and returns; the second reaches 0 and
    // completes the read.
    if (--partsLeft_ > 0) return;
    reading_ = false;
    readBound_->stop();
    std::vector<Reply<Credentials>> waiting;
    // The queue is emptied before the replies run, so a reply that calls prepare again starts with
    // a fresh waiting_.
    waiting.swap(waiting_);
    if (!readError_.isNull()) {
        for (const auto& reply : waiting) reply(Result<Credentials>::failure(readError_));
        return;
    }
    // A token written while the read was under way is newer than what the read found.
    if (!tokenKnown_) {
        // generation_ 0 means no token was ever set, so the first successful read always starts
        // generation 1, even when no token is stored.
        const bool changed = generation_ == 0 || token_ != readToken_;
        token_ = readToken_;
        tokenKnown_ = true;
        if (changed) bump();
    }
    deviceKey_ = readKey_;
    loaded_ = true;
    for (const auto& reply : waiting) reply(Result<Credentials>::success({token_, deviceKey_, generation_}));
}

void SessionCredentials::readTimedOut() {
    if (!reading_) return;
    // The store is stuck (an unlock prompt, a hung service). Nothing is learnt from this read:
    // the token in memory stays unknown, so no request goes out as if none were stored.
    qWarning().noquote() << "[api] the credential store did not answer within" << kCredentialReadBoundMs << "ms";
    reading_ = false;
    ++readSerial_;  // its late answers are dropped
    std::vector<Reply<Credentials>> waiting;
    waiting.swap(waiting_);
    for (const auto& reply : waiting) reply(Result<Credentials>::failure(credentialReadTimeoutText()));
}

void SessionCredentials::bump() {
    ++generation_;
    emit generationChanged(generation_);
}

void SessionCredentials::setToken(const QString& token, Reply<Empty> reply) {
    if (token.isEmpty()) return deleteToken(std::move(reply));
    QPointer<SessionCredentials> self(this);
    // Memory and generation change only in the callback after a successful write; an equal token
    // keeps the generation.
    bridge_.setToken(token, [self, token, reply = std::move(reply)](const Result<Empty>& r) {
        if (self && r.ok()) {
            self->tokenKnown_ = true;
            if (self->token_ != token) {
                self->token_ = token;
                self->bump();
            }
        }
        if (reply) reply(r);
    });
}

void SessionCredentials::deleteToken(Reply<Empty> reply) {
    // Unlike setToken, memory changes before the store answers; the generation moves only if a
    // token was held.
    tokenKnown_ = true;
    if (token_) {
        token_.reset();
        bump();
    }
    bridge_.setToken(QString(), std::move(reply));
}

bool SessionCredentials::endSession(quint64 generation, Reply<Empty> reply) {
    // Unlike deleteToken, this bumps even without a token, so generation 3 with no token becomes
    // 4.
    if (generation != generation_) return false;
    tokenKnown_ = true;
    token_.reset();
    bump();
    bridge_.setToken(QString(), std::move(reply));
    return true;
}

void SessionCredentials::reload() {
    loaded_ = false;
    // Clearing tokenKnown_ lets the next read's token replace memory; otherwise finishRead would
    // keep the token in memory.
    tokenKnown_ = false;
}

std::function<void(TokenAnswer)> sessionTokenReader(SessionCredentials& credentials) {
    QPointer<SessionCredentials> guard(&credentials);
    return [guard](TokenAnswer answer) {
        // A destroyed credentials object answers none at once instead of reading.
        if (!guard) return answer(std::nullopt);
        guard->prepare([answer](const Result<Credentials>& r) {
            if (!r.ok()) return answer(std::nullopt);
            // A missing stored token becomes an empty string, so no value is left to mean that the
            // read failed.
            answer(r.value.token.value_or(QString()));
        });
    };
}

} // namespace vl::api
