#pragma once
// The teacher room's queries that control notices re-read, by GraphQL operation name.

namespace vl::rt::op {

inline constexpr char kSession[] = "ClassroomSession";
inline constexpr char kSessionBoard[] = "ClassroomSessionBoard";
inline constexpr char kLobby[] = "ClassroomLobby";
inline constexpr char kRoster[] = "ClassroomRoster";
inline constexpr char kRaisedHands[] = "ClassroomRaisedHands";
inline constexpr char kFocusStatus[] = "ClassroomFocusStatus";
inline constexpr char kRemovedStudents[] = "ClassroomRemovedStudents";
inline constexpr char kRoomEntry[] = "ClassroomRoomEntry";
inline constexpr char kWorkspaces[] = "ClassroomSessionWorkspaces"; // student works tiles
inline constexpr char kGroupActivity[] = "ClassroomGroupActivity";  // groups store
inline constexpr char kRoomActivities[] = "ClassroomRoomActivities"; // activities store
inline constexpr char kDirectChatActivity[] = "ClassroomDirectChatActivity";
inline constexpr char kChatMutedStudents[] = "ClassroomChatMutedStudents";

} // namespace vl::rt::op
