/*
 * Edits multi-style text held as a vector of runs. Each position is a UTF-16 index into the runs'
 * joined text, found by walking the runs and summing their sizes. Slicing, restyling, trimming and
 * hard wrapping cut runs with splitAt or per-run offsets, then pass through normaliseRuns, so
 * their results hold no empty runs and no two neighbouring plain runs of equal style. Formula runs
 * are never split or merged: they are kept whole, dropped or restyled whole. splitsPair keeps
 * range edges off the middle of a surrogate pair; sliceRuns moves such edges inwards and
 * restyleRuns moves them outwards.
 */
#include "board/model/text_runs.h"

#include <algorithm>

namespace vl::board {

namespace {
// True when cutting at `at` would separate a high surrogate from its low one; for "a" + an emoji +
// "b" (size 4) only at = 2 gives true. The bounds check keeps both reads inside the string.
bool splitsPair(const QString& text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// Only the four style fields are copied; text and any formula data stay as they were.
BRun withStyle(BRun run, const RunStyle& style)
{
    run.color = style.color;
    run.fontSize = style.fontSize;
    run.bold = style.bold;
    run.italic = style.italic;
    return run;
}

// Splits runs so that `at` falls on a run boundary; formula runs are never split.
std::vector<BRun> splitAt(const std::vector<BRun>& runs, qsizetype at)
{
    // A split happens only when `at` is strictly inside a plain run, so at most one run is split;
    // runs "ab", "cd" at 3 become "ab", "c", "d". The result is left unnormalised, so restyleRuns
    // can patch the pieces separately.
    std::vector<BRun> out;
    qsizetype start = 0;
    for (const BRun& run : runs) {
        const qsizetype end = start + run.text.size();
        if (!run.isFormula() && at > start && at < end) {
            BRun left = run, right = run;
            left.text = run.text.left(at - start);
            right.text = run.text.mid(at - start);
            out.push_back(left);
            out.push_back(right);
        } else {
            out.push_back(run);
        }
        start = end;
    }
    return out;
}
} // namespace

RunStyle styleOf(const BRun& run)
{
    return {run.color, run.fontSize, run.bold, run.italic};
}

QString runsText(const std::vector<BRun>& runs)
{
    QString text;
    for (const BRun& run : runs)
        text += run.text;
    return text;
}

// Each run is compared with the last output run, which may already hold merged text, so any number
// of equal-style plain runs collapse into one; empty runs are skipped first, so "a", "", "b" still
// merge into "ab".
std::vector<BRun> normaliseRuns(std::vector<BRun> runs)
{
    std::vector<BRun> out;
    for (BRun& run : runs) {
        if (run.text.isEmpty())
            continue;
        // Two formula runs stay apart even when their styles match.
        if (!out.empty() && !run.isFormula() && !out.back().isFormula() && styleOf(out.back()) == styleOf(run)) {
            out.back().text += run.text;
            continue;
        }
        out.push_back(std::move(run));
    }
    return out;
}

std::vector<BRun> sliceRuns(const std::vector<BRun>& runs, qsizetype a, qsizetype z)
{
    const QString text = runsText(runs);
    // Clamping makes out-of-range edges select up to the ends of the text.
    a = std::clamp<qsizetype>(a, 0, text.size());
    z = std::clamp<qsizetype>(z, 0, text.size());
    // Here a moves forward and z back. If that leaves a ≥ z, as for a = z = 2 inside a pair, no
    // run overlaps and the result is empty.
    if (splitsPair(text, a))
        ++a;
    if (splitsPair(text, z))
        --z;
    std::vector<BRun> out;
    qsizetype start = 0;
    for (const BRun& run : runs) {
        const qsizetype end = start + run.text.size();
        // [from, to) is this run's overlap with [a, z). A plain run keeps that part; a formula
        // needs its whole span inside, so with "ab", formula "xyz", "cd" the slice [1, 4) drops
        // the formula (2 to 5) and gives "b".
        const qsizetype from = std::max(a, start), to = std::min(z, end);
        if (from < to) {
            if (run.isFormula()) {
                if (start >= a && end <= z)
                    out.push_back(run);
            } else {
                BRun part = run;
                part.text = run.text.mid(from - start, to - from);
                out.push_back(part);
            }
        }
        start = end;
    }
    return normaliseRuns(std::move(out));
}

std::vector<BRun> restyleRuns(const std::vector<BRun>& runs, qsizetype a, qsizetype z, const StylePatch& patch)
{
    const QString text = runsText(runs);
    a = std::clamp<qsizetype>(a, 0, text.size());
    z = std::clamp<qsizetype>(z, 0, text.size());
    // Here a moves back and z forward, so the patched range covers both halves of the pair.
    if (splitsPair(text, a))
        --a;
    if (splitsPair(text, z))
        ++z;
    // An empty range patches nothing, but the runs are still normalised.
    if (a >= z)
        return normaliseRuns(runs);
    // After both splits each plain run lies wholly inside or outside [a, z); a formula straddling
    // an edge stays whole and the overlap test below patches all of it. For "hello" + formula over
    // [1, 6) the pieces "ello" and the formula take the patch.
    std::vector<BRun> parts = splitAt(splitAt(runs, a), z);
    qsizetype start = 0;
    for (BRun& run : parts) {
        const qsizetype end = start + run.text.size();
        if (start < z && end > a) {
            if (patch.color)
                run.color = *patch.color;
            if (patch.fontSize)
                run.fontSize = *patch.fontSize;
            if (patch.bold)
                run.bold = *patch.bold;
            if (patch.italic && !run.isFormula())
                run.italic = *patch.italic;
        }
        start = end;
    }
    return normaliseRuns(std::move(parts));
}

// An index inside no run, such as a negative one or one at or past the total length, falls through
// to the last run; an empty run never contains an index.
RunStyle styleAt(const std::vector<BRun>& runs, qsizetype index, const RunStyle& base)
{
    if (runs.empty())
        return base;
    qsizetype start = 0;
    for (const BRun& run : runs) {
        const qsizetype end = start + run.text.size();
        if (index >= start && index < end)
            return styleOf(run);
        start = end;
    }
    return styleOf(runs.back());
}

std::vector<BRun> trimRuns(const std::vector<BRun>& runs)
{
    const QString text = runsText(runs);
    qsizetype a = 0, z = text.size();
    // Finds the run holding index i; formula characters are never trimmed, even white space, so a
    // formula stops the trim.
    const auto trimmable = [&](qsizetype i) {
        qsizetype start = 0;
        for (const BRun& run : runs) {
            const qsizetype end = start + run.text.size();
            if (i >= start && i < end)
                return !run.isFormula() && text[i].isSpace();
            start = end;
        }
        return false;
    };
    while (a < z && trimmable(a))
        ++a;
    while (z > a && trimmable(z - 1))
        --z;
    // All-space text ends with a = z, so the slice is empty.
    return sliceRuns(runs, a, z);
}

// Positions are sorted descending and deduplicated, so edits go from the end backwards: an
// inserted "\n" shifts only text after positions already handled, and the smaller positions still
// index the same characters.
std::vector<BRun> hardWrap(const std::vector<BRun>& runs, std::vector<qsizetype> positions)
{
    std::vector<BRun> out = normaliseRuns(runs);
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (const qsizetype pos : positions) {
        const qsizetype total = runsText(out).size();
        if (pos <= 0 || pos > total)
            continue;
        // The run holding the character before the position, and whether the position is inside it.
        qsizetype start = 0;
        // With 1 ≤ pos ≤ total and no empty runs, this search always finds the run holding
        // character pos − 1, leaving `start` at that run's first index.
        std::size_t before = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const qsizetype end = start + out[i].text.size();
            if (pos - 1 >= start && pos - 1 < end) {
                before = i;
                break;
            }
            start = end;
        }
        BRun& prev = out[before];
        const qsizetype offset = pos - 1 - start;
        // A plain space just before the position becomes the break in place, keeping the length;
        // for "one two three", positions 8 and 4 hit the spaces at 7 and 3.
        if (!prev.isFormula() && prev.text[offset] == QLatin1Char(' ')) {
            prev.text[offset] = QLatin1Char('\n');
            continue;
        }
        out = splitAt(out, pos);
        // Find the boundary index after the split and insert a line-break run there.
        qsizetype at = 0;
        // When pos equals the total length, no boundary inside the list matches and the break is
        // appended.
        std::size_t insertAt = out.size();
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (at == pos) {
                insertAt = i;
                break;
            }
            at += out[i].text.size();
        }
        // The break copies the run before it, unless that is a formula with a run after it; then
        // it copies the following run. Between formulas "x" and "y" at 1 that is "y", whose italic
        // is then cleared.
        const BRun& styleFrom = out[insertAt - 1].isFormula() && insertAt < out.size() ? out[insertAt] : out[insertAt - 1];
        BRun lineBreak = withStyle(BRun{}, styleOf(styleFrom));
        if (styleFrom.isFormula())
            lineBreak.italic = false;
        lineBreak.text = QStringLiteral("\n");
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(insertAt), lineBreak);
        // Merges the new "\n" into equal-style neighbours, so the next round's search sees no
        // empty runs.
        out = normaliseRuns(std::move(out));
    }
    return out;
}

// Normalising first collapses equal-style plain runs before runsKeepable decides. Bold and italic
// are written only when true and left unset otherwise; sameText reads unset as false.
BProps propsFromRuns(const std::vector<BRun>& runs, const RunStyle& base)
{
    const std::vector<BRun> clean = normaliseRuns(runs);
    const RunStyle first = clean.empty() ? base : styleOf(clean.front());
    BProps props;
    props.text = runsText(clean);
    props.color = first.color;
    props.fontSize = first.fontSize;
    if (first.bold)
        props.bold = true;
    if (first.italic)
        props.italic = true;
    if (runsKeepable(clean))
        props.runs = clean;
    return props;
}

// Unset text counts as empty, unset bold and italic as false, and unset runs as an empty list. The
// static empty list makes both branches of each conditional lvalues, so no list is copied.
bool sameText(const BProps& a, const BProps& b)
{
    static const std::vector<BRun> none;
    return a.text.value_or(QString()) == b.text.value_or(QString()) && a.color == b.color
        && a.fontSize == b.fontSize && a.bold.value_or(false) == b.bold.value_or(false)
        && a.italic.value_or(false) == b.italic.value_or(false)
        && (a.runs ? *a.runs : none) == (b.runs ? *b.runs : none);
}

} // namespace vl::board
