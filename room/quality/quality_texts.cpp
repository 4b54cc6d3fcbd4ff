/*
 * Maps an optional network level to its key in the room text table, and looks that key up.
 */
#include "room/quality/quality_texts.h"

#include "text/text_table.h"

namespace vl::room {

QString netLabelKey(std::optional<NetLevel> level) {
    if (!level) return QStringLiteral("measuring");
    switch (*level) {
    case NetLevel::Good: return QStringLiteral("netGood");
    case NetLevel::Medium: return QStringLiteral("netMid");
    case NetLevel::Weak: return QStringLiteral("netWeak");
    }
    // A value outside the three enumerators reads as "measuring", the same as an absent level.
    return QStringLiteral("measuring");
}

QString netLabel(const TextTable& texts, std::optional<NetLevel> level) { return texts.t(netLabelKey(level)); }

} // namespace vl::room
