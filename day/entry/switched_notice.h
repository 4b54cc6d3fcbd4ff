#pragma once
// What the room says when the class moved to another device or another window of this
// application: the title, the text, and whether "Về Lớp của tôi" is offered (not in a link
// session, whose way back is the link itself).
#include <QString>

namespace vl {
class TextTable;
}

namespace vl::day {

struct SwitchedNotice {
    QString title;
    QString text;
    bool home = true;
    bool operator==(const SwitchedNotice&) const = default;
};

// `device` is the other device's label, empty when unknown.
SwitchedNotice switchedNotice(const TextTable& texts, const QString& device, bool linkSession, bool otherWindow);

} // namespace vl::day
