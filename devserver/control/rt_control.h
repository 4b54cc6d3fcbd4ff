#pragma once
// The control channel's part of the loopback test-control API, behind the same loopback and secret
// checks as every other control (see dev_control.h):
//
//   POST rt/notice          {"sessionId","notice"}                          {"version"}
//   POST rt/notice-account  {"accountId" | "username","school"?, "notice"}  {"accountId"}
//   POST rt/bus             {"healthy"}                                      {"healthy"}
//   POST rt/refuse          {"ms"}                                           {"refusingForMs"}
//   POST rt/close           {"code","reason"?, "accountId"? | "username"?,"school"?}  {"closed":n}
//   GET  rt/status                                   {"connections","busHealthy","refusingForMs"}
//   GET  rt/frames?after=SEQ                         {"frames":[…],"lastSeq","connections"}
//   POST rt/frames/clear
//
// A notice is any JSON object with a text "type"; the session's notices are numbered as the
// school numbers its own. A refusal closes new connections with 4503 for `ms` milliseconds (0 ends
// it). Close codes are those a server may send: 1000–1003, 1007–1011 and 3000–4999, with a reason of
// at most 123 UTF-8 bytes. A frame is {"seq","atMs" (the server's monotonic clock),"connection",
// "accountId","kind" ("open","in","out","close"),"text", and for "close" "code","byServer"}; frames
// after `after` come oldest first. Reset puts the bus back to healthy, ends a refusal and clears
// the frames.
#include "common/http/http_server.h"
#include "devserver/control/dev_control.h"

#include <QJsonObject>

namespace vl::rt::server { class RtServer; struct FrameLogEntry; }

namespace vl::devserver {

// True for a close code that a server may put in a close frame.
bool isSendableCloseCode(int code);

QJsonObject frameJson(const rt::server::FrameLogEntry& entry);

// Adds the rt/… controls for `rt` to `control` on `server`; `rt` must outlive `server`'s routes.
void installRtControl(DevControl& control, HttpServer& server, rt::server::RtServer& rt);

} // namespace vl::devserver
