/*
 * Describes the 15 page backgrounds in one table, where each row pairs a background with its name,
 * colour and pattern. Every conversion and query scans that table linearly. A Background value
 * missing from the table reads as the first row (plain), and unknown names or protocol numbers
 * give plain. Colour and pattern changes work by reading one attribute and searching for the row
 * that has the new pair.
 */
#include "board/model/background.h"

namespace vl::board {

namespace {
// One row: the background, its wire name, its board colour and its pattern.
struct BgEntry {
    Background bg;
    const char* name;
    BoardColor color;
    BgPattern pattern;
};

// The rows are in protocol order 1 to 15, and allBackgrounds returns them in that order. Each of
// the 3 colours × 5 patterns appears exactly once, so composeBackground always finds a row.
constexpr BgEntry kBackgrounds[] = {
    {Background::Plain, "plain", BoardColor::White, BgPattern::Plain},
    {Background::Dots, "dots", BoardColor::White, BgPattern::Dots},
    {Background::Oli, "oli", BoardColor::White, BgPattern::Oli},
    {Background::Lines, "lines", BoardColor::White, BgPattern::Lines},
    {Background::Grid, "grid", BoardColor::White, BgPattern::Grid},
    {Background::ChalkBlack, "chalk_black", BoardColor::Black, BgPattern::Plain},
    {Background::ChalkGreen, "chalk_green", BoardColor::Green, BgPattern::Plain},
    {Background::ChalkBlackDots, "chalk_black_dots", BoardColor::Black, BgPattern::Dots},
    {Background::ChalkBlackLines, "chalk_black_lines", BoardColor::Black, BgPattern::Lines},
    {Background::ChalkBlackGrid, "chalk_black_grid", BoardColor::Black, BgPattern::Grid},
    {Background::ChalkBlackOli, "chalk_black_oli", BoardColor::Black, BgPattern::Oli},
    {Background::ChalkGreenDots, "chalk_green_dots", BoardColor::Green, BgPattern::Dots},
    {Background::ChalkGreenLines, "chalk_green_lines", BoardColor::Green, BgPattern::Lines},
    {Background::ChalkGreenGrid, "chalk_green_grid", BoardColor::Green, BgPattern::Grid},
    {Background::ChalkGreenOli, "chalk_green_oli", BoardColor::Green, BgPattern::Oli},
};

// A value with no row, for example a Background cast from an out-of-range int, falls back to row
// 0, Plain.
const BgEntry& entryOf(Background bg)
{
    for (const BgEntry& entry : kBackgrounds) {
        if (entry.bg == bg)
            return entry;
    }
    return kBackgrounds[0];
}
} // namespace

const std::vector<Background>& allBackgrounds()
{
    // Built from the table on first use and kept for the life of the process.
    static const std::vector<Background> all = [] {
        std::vector<Background> list;
        for (const BgEntry& entry : kBackgrounds)
            list.push_back(entry.bg);
        return list;
    }();
    return all;
}

QString backgroundName(Background bg)
{
    return QString::fromLatin1(entryOf(bg).name);
}

Background backgroundFromName(const QString& name)
{
    // Lower-casing first lets "DOTS" match "dots". Names that are not in the table give plain.
    const QString lower = name.toLower();
    for (const BgEntry& entry : kBackgrounds) {
        if (lower == QLatin1String(entry.name))
            return entry.bg;
    }
    return Background::Plain;
}

Background backgroundFromProtocol(int value)
{
    // Only the numbers 1 to 15 match a row. 0 and 16 fall through to plain.
    for (const BgEntry& entry : kBackgrounds) {
        if (static_cast<int>(entry.bg) == value)
            return entry.bg;
    }
    return Background::Plain;
}

int backgroundToProtocol(Background bg)
{
    // Goes through entryOf, so a value with no row comes out as 1, the number for plain.
    return static_cast<int>(entryOf(bg).bg);
}

BoardColor backgroundColor(Background bg)
{
    return entryOf(bg).color;
}

BgPattern backgroundPattern(Background bg)
{
    return entryOf(bg).pattern;
}

// Green + Lines, for example, finds ChalkGreenLines. Because every pair is in the table, the plain
// fallback is not reached for valid enum values.
Background composeBackground(BoardColor color, BgPattern pattern)
{
    for (const BgEntry& entry : kBackgrounds) {
        if (entry.color == color && entry.pattern == pattern)
            return entry.bg;
    }
    return Background::Plain;
}

Background withColor(Background bg, BoardColor color)
{
    // For example, ChalkGreenGrid with White keeps the Grid pattern and gives Grid.
    return composeBackground(color, backgroundPattern(bg));
}

Background withPattern(Background bg, BgPattern pattern)
{
    return composeBackground(backgroundColor(bg), pattern);
}

bool isChalk(Background bg)
{
    // Green and black boards both count as chalk; only white does not.
    return backgroundColor(bg) != BoardColor::White;
}

} // namespace vl::board
