#pragma once
// The roads into a class: the room check ("/lop/<subjectId>/kiem-tra") and the room
// ("/lop/<subjectId>") as far as it is built.
#include <QUrl>
#include <functional>

namespace vl::frame { class ScreenRegistry; }
namespace vl::room {
class MediaRoomFactory;
class WakeLock;
} // namespace vl::room

namespace vl::day {

// What the room needs of the process for the class's media; without a factory the room has no
// media. Both outlive every window.
struct EntryMedia {
    room::MediaRoomFactory* rooms = nullptr;
    room::WakeLock* wakeLock = nullptr;
    std::function<QUrl()> origin{};  // the school's address
};

void registerEntryScreens(frame::ScreenRegistry& registry, EntryMedia media = {});

} // namespace vl::day
