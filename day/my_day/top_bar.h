#pragma once
// The words of the top bar outside the room.
#include <QString>

namespace vl::day {

// The avatar's letters: the first letters of the family and the given name ("Trần Thị Mai" →
// "TM"), one letter for a one-word name, empty for none.
QString nameInitials(const QString& fullName);

} // namespace vl::day
