/*
 * Classifies object types as rotated or path types, and validates a text box's styled runs against
 * its plain text.
 */
#include "board/model/object.h"

namespace vl::board {

bool isRotatedType(ObjectType type)
{
    return type == ObjectType::Image || type == ObjectType::Rect || type == ObjectType::Ellipse
        || type == ObjectType::Text;
}

bool isPathType(ObjectType type)
{
    return type == ObjectType::Stroke || type == ObjectType::Highlight || type == ObjectType::Line
        || type == ObjectType::Arrow;
}

bool runsKeepable(const std::vector<BRun>& runs)
{
    // Two or more runs are keepable. An empty list, or a single non-formula run, is not.
    if (runs.size() >= 2)
        return true;
    return runs.size() == 1 && runs.front().isFormula();
}

bool runsMatchText(const std::vector<BRun>& runs, const QString& text)
{
    qsizetype at = 0;
    for (const BRun& run : runs) {
        // Each run must equal the next slice of `text`, in order. The bounds are checked first so
        // the slice stays in range.
        if (at + run.text.size() > text.size() || QStringView(text).sliced(at, run.text.size()) != run.text)
            return false;
        at += run.text.size();
    }
    // Text left over after the runs also fails. For example, runs "ab" and "c" against "abcd" end
    // at 3, not 4.
    return at == text.size();
}

} // namespace vl::board
