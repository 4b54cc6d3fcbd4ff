#pragma once
// The card session: the channel session a card (or a join link) was last entered with, kept in
// the window's storage so it survives a restart of the window's session and is gone with the
// window. The room's entry, lobby and join reads of that subject carry its session id. When two
// channel sessions of one subject fall on one day, the card pressed last wins.
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace vl::day {

inline constexpr char kCardSessionKey[] = "velinora.edu.cardSession";

struct CardSession {
    QString subjectId;
    QString sessionId;
    bool operator==(const CardSession&) const = default;
};

// The window's storage. Missing entries: nothing is kept.
struct WindowStorageHooks {
    std::function<QVariant(const QString& key)> read{};
    std::function<void(const QString& key, const QVariant& value)> write{};
    std::function<void(const QString& key)> remove{};
};

// A stored value that is not an object with two non-empty text fields reads as none.
std::optional<CardSession> cardSessionFromValue(const QVariant& value);
QVariant cardSessionToValue(const CardSession& session);

// The session id to send with the reads of `subjectId`: the stored one when it is that
// subject's; else none.
std::optional<QString> cardSessionIdFor(const QVariant& stored, const QString& subjectId);

// Stores the pair, or clears the value when `session` is none.
void storeCardSession(const WindowStorageHooks& storage, const std::optional<CardSession>& session);

} // namespace vl::day
