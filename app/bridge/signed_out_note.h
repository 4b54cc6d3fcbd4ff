#pragma once
// The signed-out note: why the last session ended, kept for ten minutes so the sign-in screen
// can say it. Stored as "<reason>|<milliseconds since the epoch>".
#include <QString>
#include <optional>

namespace vl::bridge {

inline constexpr qint64 SIGNED_OUT_TTL_MS = 600'000;

// The stored text for `reason` written at `nowMs`.
QString signedOutNoteText(const QString& reason, qint64 nowMs);

struct SignedOutNoteRead {
    std::optional<QString> reason;  // the reason while the note is fresh
    bool discard = false;           // the stored text is malformed or expired and must be removed
};

// Reads a stored note at `nowMs`: a reason part, a bar and a time in whole milliseconds are
// required; a note 10 minutes old or older is expired.
SignedOutNoteRead readSignedOutNote(const QString& text, qint64 nowMs);

} // namespace vl::bridge
