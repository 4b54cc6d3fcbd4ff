/*
 * Maps a normalised school code and its lookup answer, if there is one, to the field's state, and
 * gives each state the name that QML uses.
 */
#include "app/signin/school_code.h"

namespace vl::signin {

QString codeStateName(CodeState state) {
    switch (state) {
    case CodeState::Idle: return QStringLiteral("idle");
    case CodeState::Bad: return QStringLiteral("bad");
    case CodeState::Sending: return QStringLiteral("sending");
    case CodeState::Ok: return QStringLiteral("ok");
    case CodeState::Offline: return QStringLiteral("offline");
    case CodeState::ServerError: return QStringLiteral("serverError");
    }
    // Reached only for a value outside the listed enumerators, which then reads as idle.
    return QStringLiteral("idle");
}

CodeState codeStateOf(const QString& code, const CodeLookup* lookup) {
    // Order matters: empty is checked before the form, so an empty code is Idle rather than Bad; a
    // malformed code is Bad without any lookup; a well-formed code without an answer is Sending. A
    // Missing answer shares Bad with a malformed code.
    if (code.isEmpty()) return CodeState::Idle;
    if (!isValidSchoolCode(code)) return CodeState::Bad;
    if (!lookup) return CodeState::Sending;
    switch (lookup->kind) {
    case CodeLookup::Kind::Found: return CodeState::Ok;
    case CodeLookup::Kind::Missing: return CodeState::Bad;
    case CodeLookup::Kind::Offline: return CodeState::Offline;
    case CodeLookup::Kind::ServerError: return CodeState::ServerError;
    }
    return CodeState::Sending;
}

} // namespace vl::signin
