/*
 * Chooses the text keys for the "class moved" notice: one wording for another window, and four
 * wordings for another device, depending on whether the session is a link session and whether the
 * device is known.
 */
#include "day/entry/switched_notice.h"

#include "text/text_table.h"

namespace vl::day {

SwitchedNotice switchedNotice(const TextTable& texts, const QString& device, bool linkSession, bool otherWindow) {
    SwitchedNotice notice;
    // The "home" choice depends only on the link session, never on the window or the device.
    notice.home = !linkSession;
    if (otherWindow) {
        notice.title = texts.t(QStringLiteral("switchedTabT"));
        notice.text = texts.t(linkSession ? QStringLiteral("switchedTabTextLink") : QStringLiteral("switchedTabText"));
        return notice;
    }
    notice.title = texts.t(QStringLiteral("switchedT"));
    // A device label that is only whitespace counts as unknown.
    const bool known = !device.trimmed().isEmpty();
    const QString key = linkSession ? (known ? QStringLiteral("switchedTextLinkWeb") : QStringLiteral("switchedTextNoDeviceLinkWeb"))
                                    : (known ? QStringLiteral("switchedTextWeb") : QStringLiteral("switchedTextNoDeviceWeb"));
    // The trimmed label is passed even with the no-device keys, which simply do not use it.
    notice.text = texts.t(key, {{QStringLiteral("device"), device.trimmed()}});
    return notice;
}

} // namespace vl::day
