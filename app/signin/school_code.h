#pragma once
// School codes as typed on the sign-in screen, and what is known about one code.
#include "common/school_code.h"

#include <QString>

namespace vl::signin {

using vl::isValidSchoolCode;
using vl::normalizeSchoolCode;

// The answer of one lookup.
struct CodeLookup {
    enum class Kind { Found, Missing, Offline, ServerError };
    Kind kind = Kind::Missing;
    QString name;     // Found
    QString logoUrl;  // Found; empty when the school has no logo
    bool retry = false;  // a failed lookup to run again in the background

    bool failed() const { return kind == Kind::Offline || kind == Kind::ServerError; }
};

// The field's state for the current code.
enum class CodeState { Idle, Bad, Sending, Ok, Offline, ServerError };

// "idle", "bad", "sending", "ok", "offline", "serverError".
QString codeStateName(CodeState state);

// The state of `code` (already normalised) given its lookup, when there is one.
CodeState codeStateOf(const QString& code, const CodeLookup* lookup);

} // namespace vl::signin
