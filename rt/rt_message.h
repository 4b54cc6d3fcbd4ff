#pragma once
// Messages of the control channel: what the server sends, read leniently, and what the client sends.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <variant>

namespace vl::rt {

// One server message that passed the checks below.
struct RtMessage {
    QString type;
    // The class session it is about; null when the message names none (session.revoked, pong …).
    QString sessionId;
    // `version` when it is a number.
    std::optional<double> version;
    // The whole message as received.
    QJsonObject body;

    bool hasSession() const { return !sessionId.isNull(); }
};

enum class FrameProblem {
    TooLarge,     // more UTF-8 bytes than allowed
    NotJson,      // not a JSON document
    NotObject,    // JSON, but not an object
    NoType,       // no text `type`
    MissingField, // a field the type requires is absent or of the wrong kind
};

struct FrameRejection {
    FrameProblem problem;
    QString type;   // the type, when it was read
    QString detail; // the missing field, for a debug line (never message content)
};

using ParsedFrame = std::variant<RtMessage, FrameRejection>;

// Reads one text frame. Every required field of a known type (the ones servers always send) must
// be present; a type this client does not know passes with its `session_id` and `version` read
// like any other; `session_id`, when present, must be text.
ParsedFrame parseServerFrame(const QString& text, qsizetype maxBytes);

// True for the message types this client knows.
bool isKnownServerType(const QString& type);

QString describe(FrameProblem problem);

// Client frames, compact JSON.
QByteArray watchFrame(const QString& sessionId);
QByteArray unwatchFrame(const QString& sessionId);
QByteArray pingFrame();
QByteArray byeFrame();

} // namespace vl::rt
