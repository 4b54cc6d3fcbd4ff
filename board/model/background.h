#pragma once
// Page backgrounds: the 15 names, their protocol numbers, and the colour + pattern pickers.
#include <QString>
#include <vector>

namespace vl::board {

// Numbers match the protocol's PageBackground (0, UNSPECIFIED, is never stored: it reads as plain).
enum class Background {
    Plain = 1,
    Dots = 2,
    Oli = 3,
    Lines = 4,
    Grid = 5,
    ChalkBlack = 6,
    ChalkGreen = 7,
    ChalkBlackDots = 8,
    ChalkBlackLines = 9,
    ChalkBlackGrid = 10,
    ChalkBlackOli = 11,
    ChalkGreenDots = 12,
    ChalkGreenLines = 13,
    ChalkGreenGrid = 14,
    ChalkGreenOli = 15,
};

enum class BoardColor { White, Green, Black };
enum class BgPattern { Plain, Dots, Lines, Grid, Oli };

// All 15 backgrounds in protocol order.
const std::vector<Background>& allBackgrounds();

QString backgroundName(Background bg);
// Matched in lower case; unknown names give plain.
Background backgroundFromName(const QString& name);
// Unknown protocol values (and 0) give plain.
Background backgroundFromProtocol(int value);
int backgroundToProtocol(Background bg);

BoardColor backgroundColor(Background bg);
BgPattern backgroundPattern(Background bg);
// white + pattern = the pattern; green or black + plain = chalk_<colour>; else chalk_<colour>_<pattern>.
Background composeBackground(BoardColor color, BgPattern pattern);
// Changing the colour keeps the pattern and vice versa.
Background withColor(Background bg, BoardColor color);
Background withPattern(Background bg, BgPattern pattern);
// Chalk backgrounds draw every ink with its chalk variant.
bool isChalk(Background bg);

} // namespace vl::board
