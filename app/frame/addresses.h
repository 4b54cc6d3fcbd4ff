#pragma once
// Tests on addresses that other parts of the client ask about, and the legacy address check.
#include <QString>
#include <optional>

namespace vl::frame {

// A live-class route: the path has a segment "lop/" (room check, room, read-only board and works).
// The updater follows this test.
bool isLiveClassRoute(const QString& address);

// Exactly "/lop/<id>", with an optional final slash: the teacher's room, where incoming join
// links are ignored (the room check is not a room path).
bool isRoomPath(const QString& address);

// The corrected address of a legacy address, with the original query and fragment, or nothing
// when the address is not legacy:
//   "/edu" or "/edu/<rest>"                  → "<rest>" (or "/" when empty)
//   "/<prefix>/l/<slug>[/]"                  → "/l/<slug>"
//   "/<prefix>/console[/...]"                → "/console[/...]"
// where <prefix> is not one of the application's own first segments; a result "/console" becomes
// "/console/".
std::optional<QString> legacyTarget(const QString& address);

} // namespace vl::frame
