#pragma once
// The test-control routes of room entry, behind the same loopback and secret checks as every
// other control (see dev_control.h):
//
//   POST joinLinks/issue   {"username","school"?, "sessionId" | "subjectId", "validFromMs"?, "validUntilMs"?}
//                          {"token","role","sessionId","validFrom","validUntil"}
//   POST joinLinks/revoke  {"token"}                                   {"revoked":bool}
//   POST lobby/knock       {"sessionId", "fullName"? | "username"?, "reason"?, "deviceLabel"?, "leftAtMs"?}
//                          {"entryId","accountId"}
//   POST lobby/leave       {"entryId"}                                 {"left":bool}
//   POST classSessions/end {"sessionId", "reason"?}                    {"ended":bool,"signedOut":n}
//
// A link is valid by default from two hours before its room opens until the room closes. A knock
// without a user name is a scripted visitor with that name (and an id of its own). Ending a class
// session (reason TEACHER by default, or AUTO, NEXT_SESSION) signs out the link sessions made for
// it with SESSION_ENDED. Every change is announced on the control channel like the school's own.
#include "common/http/http_server.h"
#include "common/random.h"
#include "devserver/control/dev_control.h"
#include "devserver/school_api.h"

#include <functional>

namespace vl::devserver {

// `signOut` closes the control-channel connections of one sign-in session (hex token digest).
void installRoomControl(DevControl& control, HttpServer& server, SchoolApi& api, Random& random,
                        std::function<void(const QString& signInKey, const QString& reason)> signOut);

} // namespace vl::devserver
