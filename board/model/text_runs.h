#pragma once
// Editing multi-style text as runs. Indices are UTF-16 code units of the concatenated text.
#include "board/model/object.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::board {

struct RunStyle {
    QString color = QStringLiteral("black");
    double fontSize = 30;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const RunStyle&, const RunStyle&) = default;
};

// A change of style: only the present fields change.
struct StylePatch {
    std::optional<QString> color;
    std::optional<double> fontSize;
    std::optional<bool> bold;
    std::optional<bool> italic;
};

RunStyle styleOf(const BRun& run);
QString runsText(const std::vector<BRun>& runs);

// Empty runs dropped, adjacent plain runs of equal style merged; formula runs never merged.
std::vector<BRun> normaliseRuns(std::vector<BRun> runs);

// Characters [a, z): an edge inside a surrogate pair moves inwards; a formula run is kept only when
// it lies wholly inside.
std::vector<BRun> sliceRuns(const std::vector<BRun>& runs, qsizetype a, qsizetype z);

// Restyles [a, z): edges inside a surrogate pair move outwards; plain runs split at both edges and
// the middle takes the patch; a touched formula run takes colour, size and bold as a whole and
// keeps its italic.
std::vector<BRun> restyleRuns(const std::vector<BRun>& runs, qsizetype a, qsizetype z, const StylePatch& patch);

// The style of the run containing `index`, or of the last run when past the end; `base` when empty.
RunStyle styleAt(const std::vector<BRun>& runs, qsizetype index, const RunStyle& base);

// Leading and trailing white space removed; every remaining character keeps its style.
std::vector<BRun> trimRuns(const std::vector<BRun>& runs);

// Every position where the editor wrapped a line becomes a real line break: a space just before it
// is replaced by "\n", otherwise "\n" is inserted (before a formula run as a line-break run).
std::vector<BRun> hardWrap(const std::vector<BRun>& runs, std::vector<qsizetype> positions);

// A box's text props from runs: text = concatenation; colour, size, bold, italic = the first run's
// (or `base` when empty); runs kept only with 2 or more runs or a formula run.
BProps propsFromRuns(const std::vector<BRun>& runs, const RunStyle& base);

// Text, box style and every run's text, formula and style are equal.
bool sameText(const BProps& a, const BProps& b);

} // namespace vl::board
