// The generated schema, read back through its descriptors, against the protocol's tables:
// every message, field number, type, label, `optional`, oneof and enum value.
#include "board/proto/schema.h"

#include <gtest/gtest.h>

#include <google/protobuf/descriptor.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vl::board::proto {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// How a field is declared: kSingular is a plain proto3 field without a presence keyword, kOptional
// a field written with the optional keyword, and kRepeated a list. The test compares kRepeated
// with is_repeated and kOptional with has_optional_keyword, so moving a field between plain and
// optional fails even when its number and type stay the same.
enum Label { kSingular, kOptional, kRepeated };

// One expected field, keyed by message short name and field number. The field test looks up each
// row by number and checks its name, wire type, referenced type, label and oneof. It also collects
// the numbers per message, so extra fields in the generated code are caught.
struct FieldRow {
    // Short message name, qualified with the package by fullName before lookup.
    const char* message;
    const char* field;
    // The lookup key; a renamed field shows up as a name mismatch and a renumbered one as a
    // missing or mismatched number.
    int number;
    // Compared with FieldDescriptor::type, which tells sint32 from int32 and bytes from string, so
    // an encoding change with the same C++ type still fails.
    FieldDescriptor::Type type;
    // A name containing a dot, such as google.protobuf.Timestamp, is taken by fullName as already
    // full.
    const char* typeName;  // message or enum type, short name; "" for scalars
    Label label;
    // Checked against real_containing_oneof, so the synthetic oneof that proto3 creates behind
    // each optional field is not reported here.
    const char* oneof;     // "" when not in a real oneof
};

// Short aliases keep every table row on one line; S32 is the zigzag sint32 type, not int32.
constexpr auto STR = FieldDescriptor::TYPE_STRING;
constexpr auto U32 = FieldDescriptor::TYPE_UINT32;
constexpr auto U64 = FieldDescriptor::TYPE_UINT64;
constexpr auto S32 = FieldDescriptor::TYPE_SINT32;
constexpr auto BOOL = FieldDescriptor::TYPE_BOOL;
constexpr auto BYTES = FieldDescriptor::TYPE_BYTES;
constexpr auto MSG = FieldDescriptor::TYPE_MESSAGE;
constexpr auto ENUM = FieldDescriptor::TYPE_ENUM;
// S, O and R stand for the three Label values; S and O differ only in has_optional_keyword.
constexpr Label S = kSingular;
constexpr Label O = kOptional;
constexpr Label R = kRepeated;

// Every field of every message that has one, grouped by the file the message lives in. Row order
// does not matter, since each row is checked on its own and numbers are gathered into sets. A
// message with fields must have all of them here, or the closing loop of the field test finds a
// number that no row expects.
const std::vector<FieldRow> kFields = {
    // ---- file op ----
    {"Box", "x", 1, S32, "", S, ""},
    {"Box", "y", 2, S32, "", S, ""},
    {"Box", "w", 3, S32, "", S, ""},
    {"Box", "h", 4, S32, "", S, ""},

    {"ObjectProps", "color", 1, STR, "", O, ""},
    {"ObjectProps", "size", 2, U32, "", O, ""},
    {"ObjectProps", "box", 3, MSG, "Box", O, ""},
    {"ObjectProps", "text", 4, STR, "", O, ""},
    {"ObjectProps", "font_size", 5, U32, "", O, ""},
    {"ObjectProps", "asset_id", 6, STR, "", O, ""},
    {"ObjectProps", "points", 7, S32, "", R, ""},
    {"ObjectProps", "rotation", 8, S32, "", O, ""},
    {"ObjectProps", "locked", 9, BOOL, "", O, ""},
    {"ObjectProps", "trace", 10, BOOL, "", O, ""},
    {"ObjectProps", "dashed", 11, BOOL, "", O, ""},
    {"ObjectProps", "brush", 12, U32, "", O, ""},
    {"ObjectProps", "ink", 13, BYTES, "", S, ""},
    {"ObjectProps", "bold", 14, BOOL, "", O, ""},
    {"ObjectProps", "italic", 15, BOOL, "", O, ""},
    {"ObjectProps", "runs", 16, MSG, "TextRuns", O, ""},

    {"TextRuns", "items", 1, MSG, "TextRun", R, ""},

    {"TextRun", "text", 1, STR, "", S, ""},
    {"TextRun", "color", 2, STR, "", S, ""},
    {"TextRun", "font_size", 3, U32, "", S, ""},
    {"TextRun", "bold", 4, BOOL, "", S, ""},
    {"TextRun", "italic", 5, BOOL, "", S, ""},
    {"TextRun", "math", 6, STR, "", S, ""},

    {"BoardObject", "id", 1, STR, "", S, ""},
    {"BoardObject", "type", 2, ENUM, "ObjectType", S, ""},
    {"BoardObject", "group_id", 3, STR, "", S, ""},
    {"BoardObject", "z_key", 4, STR, "", S, ""},
    {"BoardObject", "props", 5, MSG, "ObjectProps", S, ""},
    {"BoardObject", "uid", 6, STR, "", S, ""},

    {"AddObject", "object", 1, MSG, "BoardObject", S, ""},

    {"SetProps", "id", 1, STR, "", S, ""},
    {"SetProps", "props", 2, MSG, "ObjectProps", S, ""},

    {"Delete", "id", 1, STR, "", S, ""},

    {"Reorder", "id", 1, STR, "", S, ""},
    {"Reorder", "z_key", 2, STR, "", S, ""},

    {"AddPage", "page_id", 1, STR, "", S, ""},
    {"AddPage", "idx", 2, U32, "", S, ""},
    {"AddPage", "background_asset_id", 3, STR, "", S, ""},
    {"AddPage", "assigned", 4, BOOL, "", S, ""},
    {"AddPage", "title", 5, STR, "", S, ""},
    {"AddPage", "background", 6, ENUM, "PageBackground", S, ""},
    {"AddPage", "due_at_ms", 7, U64, "", S, ""},
    {"AddPage", "broadcast_id", 8, STR, "", S, ""},
    {"AddPage", "link", 9, MSG, "PageLink", S, ""},
    {"AddPage", "share_id", 10, STR, "", S, ""},
    {"AddPage", "source_idx", 11, U32, "", S, ""},

    {"PageLink", "board_id", 1, STR, "", S, ""},
    {"PageLink", "page_id", 2, STR, "", S, ""},
    {"PageLink", "source_idx", 3, U32, "", S, ""},

    {"DeletePage", "page_id", 1, STR, "", S, ""},

    {"ClearPage", "page_id", 1, STR, "", S, ""},
    {"ClearPage", "scope", 2, ENUM, "ClearScope", S, ""},
    {"ClearPage", "authors", 3, STR, "", R, ""},
    {"ClearPage", "object_ids", 4, STR, "", R, ""},

    {"Restore", "clear_seq", 1, U64, "", S, ""},

    {"SetPageBackground", "background", 1, ENUM, "PageBackground", S, ""},

    {"SetBoardOptions", "show_authors", 1, BOOL, "", O, ""},
    {"SetBoardOptions", "spotlight_sound", 2, BOOL, "", O, ""},
    {"SetBoardOptions", "read_aloud", 3, BOOL, "", O, ""},
    {"SetBoardOptions", "math_family", 4, ENUM, "SubjectFamily", O, ""},

    {"SetCurrentPage", "page_id", 1, STR, "", S, ""},

    {"SetStageSource", "board_id", 1, STR, "", S, "source"},
    {"SetStageSource", "share_id", 2, STR, "", S, "source"},
    {"SetStageSource", "share_uid", 3, STR, "", S, ""},
    {"SetStageSource", "screen_board_id", 4, STR, "", S, ""},

    {"StageSource", "board_id", 1, STR, "", S, ""},
    {"StageSource", "share_id", 2, STR, "", S, ""},
    {"StageSource", "share_uid", 3, STR, "", S, ""},
    {"StageSource", "by_uid", 4, STR, "", S, ""},
    {"StageSource", "seq", 5, U64, "", S, ""},
    {"StageSource", "frame", 6, MSG, "StageFrame", S, ""},

    {"StageFrame", "x", 1, U32, "", S, ""},
    {"StageFrame", "y", 2, U32, "", S, ""},
    {"StageFrame", "w", 3, U32, "", S, ""},
    {"StageFrame", "h", 4, U32, "", S, ""},
    {"StageFrame", "maximized", 5, BOOL, "", S, ""},

    {"SetStageFrame", "frame", 1, MSG, "StageFrame", S, ""},

    {"TabsChanged", "tab_board_id", 1, STR, "", S, ""},

    {"SetPermission", "mode", 1, ENUM, "PermissionMode", S, ""},
    {"SetPermission", "writers", 2, STR, "", R, ""},
    {"SetPermission", "writers_auto", 3, BOOL, "", S, ""},
    {"SetPermission", "add", 4, STR, "", R, ""},
    {"SetPermission", "remove", 5, STR, "", R, ""},

    {"SetBoardVisible", "visible", 1, BOOL, "", S, ""},

    {"TextLock", "id", 1, STR, "", S, ""},
    {"TextLock", "lock", 2, BOOL, "", S, ""},

    {"PageView", "x", 1, S32, "", S, ""},
    {"PageView", "y", 2, S32, "", S, ""},
    {"PageView", "zoom", 3, U32, "", S, ""},

    {"SetView", "view", 1, MSG, "PageView", S, ""},
    {"SetView", "sent_ms", 2, U64, "", S, ""},

    {"SetViewLock", "locked", 1, BOOL, "", S, ""},

    {"TransformObjects", "ids", 1, STR, "", R, ""},
    {"TransformObjects", "a", 2, S32, "", S, ""},
    {"TransformObjects", "b", 3, S32, "", S, ""},
    {"TransformObjects", "c", 4, S32, "", S, ""},
    {"TransformObjects", "d", 5, S32, "", S, ""},
    {"TransformObjects", "e", 6, S32, "", S, ""},
    {"TransformObjects", "f", 7, S32, "", S, ""},
    {"TransformObjects", "rotation", 8, S32, "", S, ""},
    {"TransformObjects", "scale", 9, U32, "", S, ""},

    {"SetShowcase", "workspace_id", 1, STR, "", S, ""},
    {"SetShowcase", "page_id", 2, STR, "", S, ""},
    {"SetShowcase", "show_name", 3, BOOL, "", S, ""},
    {"SetShowcase", "owner_locked", 4, BOOL, "", S, ""},
    {"SetShowcase", "owner_uid", 5, STR, "", S, ""},

    {"Showcase", "workspace_id", 1, STR, "", S, ""},
    {"Showcase", "page_id", 2, STR, "", S, ""},
    {"Showcase", "owner_uid", 3, STR, "", S, ""},
    {"Showcase", "show_name", 4, BOOL, "", S, ""},
    {"Showcase", "owner_locked", 5, BOOL, "", S, ""},
    {"Showcase", "by_uid", 6, STR, "", S, ""},

    {"SetWorkDone", "broadcast_id", 1, STR, "", S, ""},
    {"SetWorkDone", "done", 2, BOOL, "", S, ""},
    {"SetWorkDone", "at_ms", 3, U64, "", S, ""},
    {"SetWorkDone", "late", 4, BOOL, "", S, ""},

    {"SetAssignmentState", "broadcast_id", 1, STR, "", S, ""},
    {"SetAssignmentState", "due_at_ms", 2, U64, "", S, ""},
    {"SetAssignmentState", "withdrawn", 3, BOOL, "", S, ""},
    {"SetAssignmentState", "done_at_ms", 4, U64, "", S, ""},
    {"SetAssignmentState", "done_late", 5, BOOL, "", S, ""},

    {"SetPlayback", "board_id", 1, STR, "", S, ""},
    {"SetPlayback", "state", 2, ENUM, "PlaybackState", S, ""},
    {"SetPlayback", "position_ms", 3, U64, "", S, ""},
    {"SetPlayback", "at", 4, MSG, "google.protobuf.Timestamp", S, ""},

    {"Op", "op_id", 1, STR, "", S, ""},
    {"Op", "client_seq", 2, U64, "", S, ""},
    {"Op", "base_seq", 3, U64, "", S, ""},
    {"Op", "page_id", 4, STR, "", S, ""},
    {"Op", "replayed", 5, BOOL, "", S, ""},
    {"Op", "sent_ms", 6, U64, "", S, ""},
    {"Op", "stage_base_seq", 7, U64, "", S, ""},
    {"Op", "add_object", 10, MSG, "AddObject", S, "kind"},
    {"Op", "set_props", 11, MSG, "SetProps", S, "kind"},
    {"Op", "delete", 12, MSG, "Delete", S, "kind"},
    {"Op", "reorder", 13, MSG, "Reorder", S, "kind"},
    {"Op", "add_page", 14, MSG, "AddPage", S, "kind"},
    {"Op", "delete_page", 15, MSG, "DeletePage", S, "kind"},
    {"Op", "clear_page", 16, MSG, "ClearPage", S, "kind"},
    {"Op", "set_current_page", 17, MSG, "SetCurrentPage", S, "kind"},
    {"Op", "set_permission", 18, MSG, "SetPermission", S, "kind"},
    {"Op", "text_lock", 19, MSG, "TextLock", S, "kind"},
    {"Op", "set_board_visible", 20, MSG, "SetBoardVisible", S, "kind"},
    {"Op", "set_view", 21, MSG, "SetView", S, "kind"},
    {"Op", "set_view_lock", 22, MSG, "SetViewLock", S, "kind"},
    {"Op", "transform_objects", 23, MSG, "TransformObjects", S, "kind"},
    {"Op", "restore", 24, MSG, "Restore", S, "kind"},
    {"Op", "set_page_background", 25, MSG, "SetPageBackground", S, "kind"},
    {"Op", "set_board_options", 26, MSG, "SetBoardOptions", S, "kind"},
    {"Op", "set_showcase", 27, MSG, "SetShowcase", S, "kind"},
    {"Op", "set_work_done", 28, MSG, "SetWorkDone", S, "kind"},
    {"Op", "set_assignment_state", 29, MSG, "SetAssignmentState", S, "kind"},
    {"Op", "set_stage_source", 30, MSG, "SetStageSource", S, "kind"},
    {"Op", "tabs_changed", 31, MSG, "TabsChanged", S, "kind"},
    {"Op", "set_playback", 32, MSG, "SetPlayback", S, "kind"},
    {"Op", "set_stage_frame", 33, MSG, "SetStageFrame", S, "kind"},

    // ---- file sync ----
    {"Permission", "mode", 1, ENUM, "PermissionMode", S, ""},
    {"Permission", "writers", 2, STR, "", R, ""},
    {"Permission", "version", 3, U64, "", S, ""},
    {"Permission", "writers_auto", 4, BOOL, "", S, ""},
    {"Permission", "stage_uid", 5, STR, "", S, ""},
    {"Permission", "actor_uid", 6, STR, "", S, ""},
    {"Permission", "owner_uid", 7, STR, "", S, ""},
    {"Permission", "showcase", 8, BOOL, "", S, ""},
    {"Permission", "owner_locked", 9, BOOL, "", S, ""},

    {"Hello", "proto_version", 1, U32, "", S, ""},
    {"Hello", "board_id", 2, STR, "", S, ""},
    {"Hello", "last_seq", 3, U64, "", S, ""},
    {"Hello", "reopen", 4, BOOL, "", S, ""},
    {"Hello", "watch_session_id", 5, STR, "", S, ""},
    {"Hello", "pending_ops", 6, U32, "", S, ""},
    {"Hello", "offline_ms", 7, U32, "", S, ""},
    {"Hello", "client_ms", 8, U64, "", S, ""},
    {"Hello", "flush_only", 9, BOOL, "", S, ""},

    {"HelloOk", "proto_version", 1, U32, "", S, ""},
    {"HelloOk", "head_seq", 2, U64, "", S, ""},
    {"HelloOk", "perm", 3, MSG, "Permission", S, ""},
    {"HelloOk", "can_write", 4, BOOL, "", S, ""},
    {"HelloOk", "is_teacher", 5, BOOL, "", S, ""},
    {"HelloOk", "current_page_id", 6, STR, "", S, ""},
    {"HelloOk", "closed", 7, BOOL, "", S, ""},
    {"HelloOk", "hidden", 8, BOOL, "", S, ""},
    {"HelloOk", "view_locked", 9, BOOL, "", S, ""},
    {"HelloOk", "showcase", 10, MSG, "Showcase", S, ""},
    {"HelloOk", "parent_board_id", 11, STR, "", S, ""},
    {"HelloOk", "stage", 12, MSG, "StageSource", S, ""},
    {"HelloOk", "group_id", 13, STR, "", S, ""},
    {"HelloOk", "group_ended", 14, BOOL, "", S, ""},
    {"HelloOk", "flush_only", 15, BOOL, "", S, ""},
    {"HelloOk", "playbacks", 16, MSG, "TabPlayback", R, ""},
    {"HelloOk", "server_now", 17, MSG, "google.protobuf.Timestamp", S, ""},

    {"TabPlayback", "board_id", 1, STR, "", S, ""},
    {"TabPlayback", "state", 2, ENUM, "PlaybackState", S, ""},
    {"TabPlayback", "position_ms", 3, U64, "", S, ""},
    {"TabPlayback", "at", 4, MSG, "google.protobuf.Timestamp", S, ""},
    {"TabPlayback", "seq", 5, U64, "", S, ""},

    {"Ack", "op_id", 1, STR, "", S, ""},
    {"Ack", "seq", 2, U64, "", S, ""},
    {"Ack", "canonical", 3, MSG, "Op", S, ""},

    {"Reject", "op_id", 1, STR, "", S, ""},
    {"Reject", "reason", 2, ENUM, "RejectReason", S, ""},
    {"Reject", "n", 3, U32, "", S, ""},

    {"OpBroadcast", "seq", 1, U64, "", S, ""},
    {"OpBroadcast", "op", 2, MSG, "Op", S, ""},
    {"OpBroadcast", "uid", 3, STR, "", S, ""},
    {"OpBroadcast", "late", 4, BOOL, "", S, ""},
    {"OpBroadcast", "server_ts", 5, MSG, "google.protobuf.Timestamp", S, ""},
    {"OpBroadcast", "board_id", 6, STR, "", S, ""},

    {"StrokeProgress", "stroke_id", 1, STR, "", S, ""},
    {"StrokeProgress", "page_id", 2, STR, "", S, ""},
    {"StrokeProgress", "points", 3, S32, "", R, ""},
    {"StrokeProgress", "style", 4, MSG, "ObjectProps", S, ""},
    {"StrokeProgress", "type", 5, ENUM, "ObjectType", S, ""},
    {"StrokeProgress", "uid", 6, STR, "", S, ""},
    {"StrokeProgress", "end", 7, BOOL, "", S, ""},
    {"StrokeProgress", "frame", 8, U32, "", S, ""},
    {"StrokeProgress", "t_ms", 9, U32, "", R, ""},
    {"StrokeProgress", "sent_ms", 10, U64, "", S, ""},
    {"StrokeProgress", "prev_tail", 11, S32, "", R, ""},
    {"StrokeProgress", "brush", 12, U32, "", S, ""},
    {"StrokeProgress", "pressure", 13, U32, "", R, ""},

    {"ViewProgress", "page_id", 1, STR, "", S, ""},
    {"ViewProgress", "view", 2, MSG, "PageView", S, ""},
    {"ViewProgress", "sent_ms", 3, U64, "", S, ""},
    {"ViewProgress", "uid", 4, STR, "", S, ""},

    {"Laser", "trail_id", 1, STR, "", S, ""},
    {"Laser", "page_id", 2, STR, "", S, ""},
    {"Laser", "points", 3, S32, "", R, ""},
    {"Laser", "prev_tail", 4, S32, "", R, ""},
    {"Laser", "end", 5, BOOL, "", S, ""},
    {"Laser", "sent_ms", 6, U64, "", S, ""},
    {"Laser", "uid", 7, STR, "", S, ""},

    {"Spotlight", "page_id", 1, STR, "", S, ""},
    {"Spotlight", "x", 2, S32, "", S, ""},
    {"Spotlight", "y", 3, S32, "", S, ""},
    {"Spotlight", "uid", 4, STR, "", S, ""},

    {"Pointer", "page_id", 1, STR, "", S, ""},
    {"Pointer", "x", 2, S32, "", S, ""},
    {"Pointer", "y", 3, S32, "", S, ""},
    {"Pointer", "hidden", 4, BOOL, "", S, ""},
    {"Pointer", "uid", 5, STR, "", S, ""},

    {"TextDraft", "id", 1, STR, "", S, ""},
    {"TextDraft", "page_id", 2, STR, "", S, ""},
    {"TextDraft", "props", 3, MSG, "ObjectProps", S, ""},
    {"TextDraft", "rev", 4, U32, "", S, ""},
    {"TextDraft", "edit", 5, BOOL, "", S, ""},
    {"TextDraft", "end", 6, BOOL, "", S, ""},
    {"TextDraft", "uid", 7, STR, "", S, ""},

    {"PlaybackHealth", "board_id", 1, STR, "", S, ""},
    {"PlaybackHealth", "ok", 2, BOOL, "", S, ""},
    {"PlaybackHealth", "reason", 3, STR, "", S, ""},
    {"PlaybackHealth", "uid", 4, STR, "", S, ""},

    {"StrokeCancel", "stroke_id", 1, STR, "", S, ""},

    {"Heartbeat", "head_seq", 1, U64, "", S, ""},
    {"Heartbeat", "perm_version", 2, U64, "", S, ""},
    {"Heartbeat", "math_family", 3, ENUM, "SubjectFamily", S, ""},

    {"PermChanged", "perm", 1, MSG, "Permission", S, ""},
    {"PermChanged", "can_write", 2, BOOL, "", S, ""},
    {"PermChanged", "group_ended", 3, BOOL, "", S, ""},

    {"Close", "code", 1, U32, "", S, ""},
    {"Close", "reason", 2, STR, "", S, ""},

    {"ClientFrame", "hello", 1, MSG, "Hello", S, "kind"},
    {"ClientFrame", "op", 2, MSG, "Op", S, "kind"},
    {"ClientFrame", "stroke_progress", 3, MSG, "StrokeProgress", S, "kind"},
    {"ClientFrame", "ping", 4, MSG, "Ping", S, "kind"},
    {"ClientFrame", "view_progress", 5, MSG, "ViewProgress", S, "kind"},
    {"ClientFrame", "laser", 6, MSG, "Laser", S, "kind"},
    {"ClientFrame", "spotlight", 7, MSG, "Spotlight", S, "kind"},
    {"ClientFrame", "pointer", 8, MSG, "Pointer", S, "kind"},
    {"ClientFrame", "text_draft", 9, MSG, "TextDraft", S, "kind"},
    {"ClientFrame", "playback_health", 10, MSG, "PlaybackHealth", S, "kind"},

    {"ServerFrame", "hello_ok", 1, MSG, "HelloOk", S, "kind"},
    {"ServerFrame", "ack", 2, MSG, "Ack", S, "kind"},
    {"ServerFrame", "reject", 3, MSG, "Reject", S, "kind"},
    {"ServerFrame", "op_broadcast", 4, MSG, "OpBroadcast", S, "kind"},
    {"ServerFrame", "stroke_progress", 5, MSG, "StrokeProgress", S, "kind"},
    {"ServerFrame", "stroke_cancel", 6, MSG, "StrokeCancel", S, "kind"},
    {"ServerFrame", "heartbeat", 7, MSG, "Heartbeat", S, "kind"},
    {"ServerFrame", "perm_changed", 8, MSG, "PermChanged", S, "kind"},
    {"ServerFrame", "close", 9, MSG, "Close", S, "kind"},
    {"ServerFrame", "pong", 10, MSG, "Pong", S, "kind"},
    {"ServerFrame", "view_progress", 11, MSG, "ViewProgress", S, "kind"},
    {"ServerFrame", "laser", 12, MSG, "Laser", S, "kind"},
    {"ServerFrame", "spotlight", 13, MSG, "Spotlight", S, "kind"},
    {"ServerFrame", "pointer", 14, MSG, "Pointer", S, "kind"},
    {"ServerFrame", "text_draft", 15, MSG, "TextDraft", S, "kind"},
    {"ServerFrame", "playback_health", 16, MSG, "PlaybackHealth", S, "kind"},

    // ---- file collab ----
    {"BoardOp", "seq", 1, U64, "", S, ""},
    {"BoardOp", "op", 2, MSG, "Op", S, ""},
    {"BoardOp", "uid", 3, STR, "", S, ""},
    {"BoardOp", "late", 4, BOOL, "", S, ""},
    {"BoardOp", "server_ts", 5, MSG, "google.protobuf.Timestamp", S, ""},

    {"GetOpsResponse", "ops", 1, MSG, "BoardOp", R, ""},
    {"GetOpsResponse", "head_seq", 2, U64, "", S, ""},
    {"GetOpsResponse", "more", 3, BOOL, "", S, ""},

    {"PageSnapshot", "page_id", 1, STR, "", S, ""},
    {"PageSnapshot", "seq", 2, U64, "", S, ""},
    {"PageSnapshot", "objects", 3, MSG, "BoardObject", R, ""},
    {"PageSnapshot", "view", 4, MSG, "PageView", S, ""},
};

// Messages without fields do not appear in kFields.
const std::map<std::string, std::vector<std::string>> kMessagesByFile = {
    {"op",
     {"Box", "ObjectProps", "TextRuns", "TextRun", "BoardObject", "AddObject", "SetProps", "Delete", "Reorder",
      "AddPage", "PageLink", "DeletePage", "ClearPage", "Restore", "SetPageBackground", "SetBoardOptions",
      "SetCurrentPage", "SetStageSource", "StageSource", "StageFrame", "SetStageFrame", "TabsChanged",
      "SetPermission", "SetBoardVisible", "TextLock", "PageView", "SetView", "SetViewLock", "TransformObjects",
      "SetShowcase", "Showcase", "SetWorkDone", "SetAssignmentState", "SetPlayback", "Op"}},
    {"sync",
     {"Permission", "Hello", "HelloOk", "TabPlayback", "Ack", "Reject", "OpBroadcast", "StrokeProgress",
      "ViewProgress", "Laser", "Spotlight", "Pointer", "TextDraft", "PlaybackHealth", "StrokeCancel", "Heartbeat",
      "PermChanged", "Close", "Ping", "Pong", "ClientFrame", "ServerFrame"}},
    {"collab", {"BoardOp", "GetOpsResponse", "PageSnapshot"}},
};

// An expected enum: its short name and each value name with its number. The test also requires the
// value count to match, so an added value fails even when every listed one is present.
struct EnumRow {
    const char* name;
    std::vector<std::pair<std::string, int>> values;
};

// Enums of all three files together. Each name is looked up as a top-level enum of the package,
// and the set of names must equal the top-level enums the files declare.
const std::vector<EnumRow> kEnums = {
    {"ObjectType",
     {{"OBJECT_TYPE_UNSPECIFIED", 0}, {"OBJECT_TYPE_STROKE", 1}, {"OBJECT_TYPE_HIGHLIGHT", 2},
      {"OBJECT_TYPE_TEXT", 3}, {"OBJECT_TYPE_LINE", 4}, {"OBJECT_TYPE_ARROW", 5}, {"OBJECT_TYPE_RECT", 6},
      {"OBJECT_TYPE_ELLIPSE", 7}, {"OBJECT_TYPE_IMAGE", 8}, {"OBJECT_TYPE_POLYGON", 9}}},
    {"PermissionMode",
     {{"PERMISSION_MODE_UNSPECIFIED", 0}, {"PERMISSION_MODE_ALL", 1}, {"PERMISSION_MODE_ONE", 2},
      {"PERMISSION_MODE_TEACHER", 3}}},
    {"RejectReason",
     {{"REJECT_REASON_UNSPECIFIED", 0}, {"REJECT_REASON_NO_PERMISSION", 1}, {"REJECT_REASON_OBJECT_DELETED", 2},
      {"REJECT_REASON_UNKNOWN_OBJECT", 3}, {"REJECT_REASON_UNKNOWN_PAGE", 4}, {"REJECT_REASON_PAGE_CHANGED", 5},
      {"REJECT_REASON_BOARD_CLOSED", 6}, {"REJECT_REASON_OP_TOO_LARGE", 7}, {"REJECT_REASON_WRONG_PAGE", 8},
      {"REJECT_REASON_PAGE_LIMIT", 9}, {"REJECT_REASON_UNDO_EXPIRED", 10}, {"REJECT_REASON_STALE", 11},
      {"REJECT_REASON_MATH_INVALID", 12}, {"REJECT_REASON_GROUP_ENDED", 13}}},
    {"PageBackground",
     {{"PAGE_BACKGROUND_UNSPECIFIED", 0}, {"PAGE_BACKGROUND_PLAIN", 1}, {"PAGE_BACKGROUND_DOTS", 2},
      {"PAGE_BACKGROUND_OLI", 3}, {"PAGE_BACKGROUND_LINES", 4}, {"PAGE_BACKGROUND_GRID", 5},
      {"PAGE_BACKGROUND_CHALK_BLACK", 6}, {"PAGE_BACKGROUND_CHALK_GREEN", 7},
      {"PAGE_BACKGROUND_CHALK_BLACK_DOTS", 8}, {"PAGE_BACKGROUND_CHALK_BLACK_LINES", 9},
      {"PAGE_BACKGROUND_CHALK_BLACK_GRID", 10}, {"PAGE_BACKGROUND_CHALK_BLACK_OLI", 11},
      {"PAGE_BACKGROUND_CHALK_GREEN_DOTS", 12}, {"PAGE_BACKGROUND_CHALK_GREEN_LINES", 13},
      {"PAGE_BACKGROUND_CHALK_GREEN_GRID", 14}, {"PAGE_BACKGROUND_CHALK_GREEN_OLI", 15}}},
    {"ClearScope",
     {{"CLEAR_SCOPE_UNSPECIFIED", 0}, {"CLEAR_SCOPE_ALL", 1}, {"CLEAR_SCOPE_STUDENTS", 2},
      {"CLEAR_SCOPE_AUTHORS", 3}}},
    {"SubjectFamily",
     {{"SUBJECT_FAMILY_UNSPECIFIED", 0}, {"SUBJECT_FAMILY_MATH", 1}, {"SUBJECT_FAMILY_SCIENCE", 2},
      {"SUBJECT_FAMILY_PHYSICS", 3}, {"SUBJECT_FAMILY_CHEMISTRY", 4}, {"SUBJECT_FAMILY_BIOLOGY", 5},
      {"SUBJECT_FAMILY_INFORMATICS", 6}, {"SUBJECT_FAMILY_OTHER", 7}}},
    {"PlaybackState",
     {{"PLAYBACK_STATE_UNSPECIFIED", 0}, {"PLAYBACK_STATE_PLAYING", 1}, {"PLAYBACK_STATE_PAUSED", 2}}},
};

// The package of all three schema files, also checked file by file in the first test.
constexpr char kPackage[] = "velinora.collab.v1";

// Prefixes the package to a short name; a name that already contains a dot is returned unchanged,
// so Box gains the package prefix while google.protobuf.Timestamp stays as written.
std::string fullName(const std::string& shortName) {
    return shortName.find('.') == std::string::npos ? std::string(kPackage) + "." + shortName : shortName;
}

// Finds one schema file by its short name, as board/proto/ plus the name plus .proto; null when no
// such file is in the generated pool.
const FileDescriptor* schemaFile(const std::string& name) {
    // Touching a generated type makes sure its file is linked in and registered.
    (void)pb::GetOpsResponse::descriptor();
    // The path must match the name the file was compiled under; 'op' is looked for as
    // board/proto/op.proto.
    return DescriptorPool::generated_pool()->FindFileByName("board/proto/" + name + ".proto");
}

// Resolves a short or full message name through fullName in the generated pool; null when absent.
const Descriptor* message(const std::string& name) {
    return DescriptorPool::generated_pool()->FindMessageTypeByName(fullName(name));
}

// Each file must be present in the pool, sit in the expected package, be written as proto3, and
// hold exactly the listed top-level messages. The messages are compared as sets, so their order
// within the file is free.
TEST(SchemaDescriptor, FilesHoldExactlyTheListedMessagesInPackageAndProto3) {
    for (const auto& [file, names] : kMessagesByFile) {
        // The loop covers three files, so the trace names which one failed.
        SCOPED_TRACE(file);
        const FileDescriptor* fd = schemaFile(file);
        // The ASSERT ends the test on a missing file before fd is used.
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->package(), kPackage);
        // Proto3 gives the implicit presence that the S label assumes, and packs repeated scalars
        // by default.
        EXPECT_EQ(fd->syntax(), FileDescriptor::SYNTAX_PROTO3);
        std::set<std::string> actual;
        // message_type lists only top-level messages, so nested types neither count nor need
        // listing.
        for (int i = 0; i < fd->message_type_count(); ++i) actual.insert(fd->message_type(i)->name());
        // Set equality reports both missing and unexpected messages.
        EXPECT_EQ(actual, std::set<std::string>(names.begin(), names.end()));
    }
}

// Each file may import only the well-known Timestamp file or another file under board/proto/; any
// other import fails, naming the file and the import.
TEST(SchemaDescriptor, OnlyTimestampIsImportedFromOutside) {
    for (const auto& [file, names] : kMessagesByFile) {
        // The message names are unused here; the map only supplies the three file names.
        const FileDescriptor* fd = schemaFile(file);
        ASSERT_NE(fd, nullptr);
        // Only direct imports are checked, not the imports of imported files.
        for (int i = 0; i < fd->dependency_count(); ++i) {
            const std::string dep = fd->dependency(i)->name();
            // rfind from position 0 can match only at the start, so this is a prefix test on the
            // import path.
            EXPECT_TRUE(dep == "google/protobuf/timestamp.proto" || dep.rfind("board/proto/", 0) == 0)
                << file << " imports " << dep;
        }
    }
}

// Two passes: each row must match the field with its number, then each listed message must have no
// field number outside its rows.
TEST(SchemaDescriptor, EveryFieldMatchesTheProtocolTable) {
    // Field numbers per message as listed in the table. Messages without rows, such as Ping and
    // Pong, get an empty set through operator[] in the second pass, so any field in them fails.
    std::map<std::string, std::set<int>> expectedNumbers;
    // An ASSERT failure inside this loop ends the whole test, so a missing message or number hides
    // the checks of later rows and of the extra-field pass.
    for (const FieldRow& row : kFields) {
        // Each failure is labelled message.field.
        SCOPED_TRACE(std::string(row.message) + "." + row.field);
        expectedNumbers[row.message].insert(row.number);
        const Descriptor* md = message(row.message);
        ASSERT_NE(md, nullptr);
        // Looked up by number, not by name, since the number is what the wire carries.
        const FieldDescriptor* f = md->FindFieldByNumber(row.number);
        ASSERT_NE(f, nullptr);
        // A field found under the right number but with another name fails here.
        EXPECT_EQ(f->name(), row.field);
        // type_name prints the actual type when the types differ.
        EXPECT_EQ(f->type(), row.type) << f->type_name();
        // For message fields the full name of the referenced type is compared, so a field pointing
        // at a same-named type in another package fails.
        if (row.type == MSG) {
            EXPECT_EQ(f->message_type()->full_name(), fullName(row.typeName));
        }
        if (row.type == ENUM) {
            // For enum fields likewise, e.g. BoardObject.type must refer to ObjectType in the
            // package.
            EXPECT_EQ(f->enum_type()->full_name(), fullName(row.typeName));
        }
        // A repeated field must have an R row, and an R row must be repeated.
        EXPECT_EQ(f->is_repeated(), row.label == R);
        // has_optional_keyword is true only for an explicit proto3 optional, which only O rows
        // expect; S rows must not carry it.
        EXPECT_EQ(f->has_optional_keyword(), row.label == O);
        // Repeated numeric fields such as points, prev_tail, t_ms and pressure must be packed;
        // string and message lists are not packable and skip this check.
        if (f->is_repeated() && f->is_packable()) {
            EXPECT_TRUE(f->is_packed());
        }
        // Synthetic oneofs are ignored, so only declared oneofs like kind or source count;
        // SetStageSource.board_id and share_id must share source while share_uid belongs to none.
        const auto* oneof = f->real_containing_oneof();
        EXPECT_EQ(oneof ? oneof->name() : std::string(), row.oneof);
    }
    // No field beyond the table.
    for (const auto& [file, names] : kMessagesByFile) {
        // Walks every listed message, including Ping and Pong, which have no rows and so must have
        // no fields.
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            const Descriptor* md = message(name);
            ASSERT_NE(md, nullptr);
            std::set<int> actual;
            // Gathers the numbers the generated message actually declares.
            for (int i = 0; i < md->field_count(); ++i) actual.insert(md->field(i)->number());
            // A generated field whose number no row lists fails here.
            EXPECT_EQ(actual, expectedNumbers[name]);
        }
    }
}

// Numbers and names taken out of ObjectProps must stay reserved, and the gap in Op's numbers must
// stay unused.
TEST(SchemaDescriptor, ReservedNumbersAndNamesStayUnused) {
    const Descriptor* props = message("ObjectProps");
    ASSERT_NE(props, nullptr);
    // 17 and 18 must be declared reserved in the schema, not merely absent.
    EXPECT_TRUE(props->IsReservedNumber(17));
    EXPECT_TRUE(props->IsReservedNumber(18));
    // formula is reserved as a name too.
    EXPECT_TRUE(props->IsReservedName("formula"));
    // No field may carry the reserved name.
    EXPECT_EQ(props->FindFieldByName("formula"), nullptr);

    const Descriptor* op = message("Op");
    ASSERT_NE(op, nullptr);
    // Op has no field at 8 or 9; only absence is checked here, not a reserved declaration.
    EXPECT_EQ(op->FindFieldByNumber(8), nullptr);
    EXPECT_EQ(op->FindFieldByNumber(9), nullptr);
}

// Each listed enum must exist with exactly its listed values, and the three files together must
// declare no other top-level enum.
TEST(SchemaDescriptor, EnumsMatchTheProtocolTables) {
    // Names seen in the table, for the final comparison with the files.
    std::set<std::string> expectedNames;
    for (const EnumRow& row : kEnums) {
        SCOPED_TRACE(row.name);
        expectedNames.insert(row.name);
        // Looked up by full name, so only top-level enums of the package are found.
        const EnumDescriptor* ed = DescriptorPool::generated_pool()->FindEnumTypeByName(fullName(row.name));
        ASSERT_NE(ed, nullptr);
        // The count ASSERT stops before the value loop, so an extra or missing value is reported
        // as a count mismatch.
        ASSERT_EQ(ed->value_count(), int(row.values.size()));
        for (const auto& [name, number] : row.values) {
            // With the count already equal and the listed names distinct, finding each name with
            // its number makes the value sets equal.
            const auto* v = ed->FindValueByName(name);
            ASSERT_NE(v, nullptr) << name;
            EXPECT_EQ(v->number(), number) << name;
        }
    }
    // Top-level enum names declared across the three files.
    std::set<std::string> actual;
    for (const auto& [file, names] : kMessagesByFile) {
        const FileDescriptor* fd = schemaFile(file);
        ASSERT_NE(fd, nullptr);
        // enum_type lists only enums declared at file level, not those nested in messages.
        for (int i = 0; i < fd->enum_type_count(); ++i) actual.insert(fd->enum_type(i)->name());
    }
    // Only names are compared here; values were checked above.
    EXPECT_EQ(actual, expectedNames);
}

} // namespace
} // namespace vl::board::proto
