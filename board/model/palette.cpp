/*
 * Supplies the fixed ink and highlighter colour lists and converts between stroke-size steps and
 * widths, in both directions. It also chooses the opening ink from whether the tab is a material
 * tab. The lists are function-local statics, built once and returned by reference.
 */
#include "board/model/palette.h"

namespace vl::board {

const QStringList& inkColors()
{
    static const QStringList inks = {QStringLiteral("black"), QStringLiteral("blue"), QStringLiteral("red"),
        QStringLiteral("green"), QStringLiteral("orange"), QStringLiteral("purple"), QStringLiteral("pink"),
        QStringLiteral("gray")};
    return inks;
}

const QStringList& highlighterColors()
{
    // The highlighter list is yellow followed by the eight inks, giving nine entries.
    static const QStringList inks = QStringList{QStringLiteral("yellow")} + inkColors();
    return inks;
}

bool isInkColor(const QString& name, bool highlight)
{
    return highlight ? highlighterColors().contains(name) : inkColors().contains(name);
}

double strokeWidth(StrokeSize size)
{
    switch (size) {
    case StrokeSize::Thin:
        return SIZE_THIN;
    case StrokeSize::Medium:
        return SIZE_MEDIUM;
    case StrokeSize::Thick:
        return SIZE_THICK;
    }
    // This is reached only for a value outside the three enumerators.
    return SIZE_MEDIUM;
}

StrokeSize sizeOfWidth(std::optional<double> width)
{
    if (!width)
        return StrokeSize::Medium;
    // Widths snap to the nearest step by threshold: 2 is thin, 3 and 7 are medium, and 8 or more
    // is thick.
    if (*width <= SIZE_THIN)
        return StrokeSize::Thin;
    if (*width >= SIZE_THICK)
        return StrokeSize::Thick;
    return StrokeSize::Medium;
}

OpeningInk openingInk(bool materialTab)
{
    if (materialTab)
        return {QStringLiteral("red"), StrokeSize::Medium, QStringLiteral("yellow")};
    return {QStringLiteral("black"), StrokeSize::Thin, std::nullopt};
}

} // namespace vl::board
