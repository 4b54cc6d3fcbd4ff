/*
 * Writes and parses the signed-out note text, and uses the note's age to decide whether it is
 * shown or dropped.
 */
#include "app/bridge/signed_out_note.h"

namespace vl::bridge {

QString signedOutNoteText(const QString& reason, qint64 nowMs) {
    return reason + QLatin1Char('|') + QString::number(nowMs);
}

SignedOutNoteRead readSignedOutNote(const QString& text, qint64 nowMs) {
    const qsizetype bar = text.lastIndexOf(QLatin1Char('|'));
    // bar == 0 means an empty reason and -1 means there is no bar; both cases discard the note.
    if (bar <= 0) return {std::nullopt, true};
    const QString reason = text.left(bar);
    const QString time = text.mid(bar + 1);
    bool ok = false;
    const qint64 writtenMs = time.toLongLong(&ok);
    // toLongLong tolerates surrounding spaces; the writer never puts any there.
    if (!ok || time.trimmed() != time) return {std::nullopt, true};
    // Example: a note written at 1000 and read at 601000 gives 1000 <= 1000, so a note exactly ten
    // minutes old is dropped.
    if (writtenMs <= nowMs - SIGNED_OUT_TTL_MS) return {std::nullopt, true};  // (no overflow)
    return {reason, false};
}

} // namespace vl::bridge
