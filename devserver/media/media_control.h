#pragma once
// The media stand-in's part of the loopback test-control API, behind the same loopback and secret
// checks as every other control (see dev_control.h). A class session's media room is named by
// its session id ("sessionId"); identities are account ids (a scripted visitor's is "visitor-…").
//
//   GET  media/rooms                      {"rooms":[{"name","sid","probe","createdAtMs","participants":[
//                                            {"sid","identity","name","state","version","scripted","connected",
//                                             "autoSubscribe","quality","loss","level",
//                                             "tracks":[{"sid","name","kind","source","muted"}],
//                                             "subscriptions":[{"trackSid","subscribed"?,"disabled","quality",
//                                                               "width","height","fps"}]}]}]}
//   POST media/participants/add     {"sessionId", "username"? | "fullName"?, "camera"?, "mic"?}
//                                   {"identity","sid"}
//        A student of the session's class when "username" names one, else a scripted visitor with
//        that full name; either publishes a camera and a microphone track unless told false.
//   POST media/participants/remove  {"sessionId","identity"}             {"removed":bool}
//        A scripted participant leaves on its own; a connected one is removed as below.
//   POST media/removeParticipant    {"sessionId","identity"}             {"removed":bool}
//        The participant is sent a leave (PARTICIPANT_REMOVED) and taken out of the room.
//   POST media/deleteRoom           {"sessionId"}                        {"deleted":bool}
//        Everyone is sent a leave (ROOM_DELETED); the room is gone.
//   POST media/speak                {"sessionId","identity","level"}     {"level"}
//        Voice level 0..1 (0 stops): SpeakersChanged to the room, level lines every 100 ms.
//   POST media/quality              {"sessionId","identity","quality","loss"?}  {"quality","loss"}
//        EXCELLENT | GOOD | POOR | LOST, reported every 2 s; "loss" (0..1, else the quality's own)
//        applies to what everyone receives from that identity (the viewer's own included).
//   POST media/dropSignal           {"identity","seconds"}               {"dropped":n}
//        Drops that identity's signal connections without a word (their places are kept for the
//        resume window) and refuses its new ones with 503 for that many seconds.
//   POST media/refuseNext           {"status"?}                          {"status"}
//        The next signalling connection is refused before the upgrade (401 unless told; 400–599).
//
// Reset empties every room and ends every refusal.
#include "common/http/http_server.h"
#include "common/random.h"
#include "devserver/control/dev_control.h"
#include "devserver/media/media_server.h"

namespace vl::devserver {

QJsonObject mediaRoomsJson(const media::MediaRoomBook& book);

// `media` must outlive `server`'s routes.
void installMediaControl(DevControl& control, HttpServer& server, media::MediaServer& media, Random& random);

} // namespace vl::devserver
