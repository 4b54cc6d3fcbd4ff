/*
 * Looks up "screen.<name>" in the table and gives an empty title when that key is absent.
 */
#include "app/frame/screen_titles.h"

namespace vl::frame {

QString screenTitle(const TextTable& texts, const QString& screenName) {
    const QString key = QStringLiteral("screen.") + screenName;
    return texts.has(key) ? texts.t(key) : QString();
}

} // namespace vl::frame
