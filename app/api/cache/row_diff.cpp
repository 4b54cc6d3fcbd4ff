#include "app/api/cache/row_diff.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace vl::api::cache {

namespace {

// Indexes (into `sequence`) of one longest strictly increasing subsequence.
std::vector<int> longestIncreasing(const std::vector<int>& sequence) {
    std::vector<int> tails;             // indexes into sequence
    std::vector<int> previous(sequence.size(), -1);
    for (int i = 0; i < int(sequence.size()); ++i) {
        const auto pos = std::lower_bound(tails.begin(), tails.end(), sequence[std::size_t(i)],
                                          [&](int index, int value) { return sequence[std::size_t(index)] < value; });
        if (pos != tails.begin()) previous[std::size_t(i)] = *(pos - 1);
        if (pos == tails.end())
            tails.push_back(i);
        else
            *pos = i;
    }
    std::vector<int> out;
    for (int i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[std::size_t(i)]) out.push_back(i);
    std::reverse(out.begin(), out.end());
    return out;
}

void addRun(std::vector<RowStep>& steps, RowStep::Kind kind, int row) {
    if (!steps.empty() && steps.back().kind == kind) {
        RowStep& last = steps.back();
        if (kind == RowStep::Kind::Insert && last.last + 1 == row) {
            last.last = row;
            return;
        }
        if (kind == RowStep::Kind::Remove && last.first - 1 == row) {  // removals go back to front
            last.first = row;
            return;
        }
    }
    steps.push_back({kind, row, row, 0});
}

} // namespace

std::vector<RowStep> planRows(const QStringList& before, const QStringList& after) {
    std::vector<RowStep> steps;
    const QSet<QString> afterSet(after.begin(), after.end());
    QHash<QString, int> beforeIndex;
    for (int i = 0; i < before.size(); ++i) beforeIndex.insert(before[i], i);

    // 1. Removals, from the back so that earlier indexes stay valid.
    QStringList current;
    for (int i = before.size() - 1; i >= 0; --i)
        if (!afterSet.contains(before[i])) addRun(steps, RowStep::Kind::Remove, i);
    for (const QString& key : before)
        if (afterSet.contains(key)) current.append(key);

    // 2. Moves among the kept rows: those on a longest run of kept order stay, the others are
    //    placed, in the new order, right after the row that precedes them there.
    QStringList target;
    for (const QString& key : after)
        if (beforeIndex.contains(key)) target.append(key);
    std::vector<int> order;
    order.reserve(std::size_t(target.size()));
    for (const QString& key : target) order.push_back(beforeIndex.value(key));
    std::vector<bool> stays(std::size_t(target.size()), false);
    for (int i : longestIncreasing(order)) stays[std::size_t(i)] = true;
    for (int i = 0; i < target.size(); ++i) {
        if (stays[std::size_t(i)]) continue;
        const int from = int(current.indexOf(target[i]));
        int to = i == 0 ? 0 : int(current.indexOf(target[i - 1])) + 1;
        if (to > from) --to;  // the row's own slot closes up first
        if (to == from) continue;
        current.move(from, to);
        steps.push_back({RowStep::Kind::Move, from, from, to});
    }

    // 3. Insertions, front to back at their final rows.
    for (int i = 0; i < after.size(); ++i)
        if (!beforeIndex.contains(after[i])) addRun(steps, RowStep::Kind::Insert, i);
    return steps;
}

QStringList uniqueKeys(const QStringList& keys) {
    QHash<QString, int> seen;
    QStringList out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const int n = ++seen[key];
        out.append(n == 1 ? key : key + QStringLiteral("#%1").arg(n));
    }
    return out;
}

void applyRows(QStringList& rows, const std::vector<RowStep>& steps, const QStringList& after) {
    for (const RowStep& step : steps) {
        switch (step.kind) {
        case RowStep::Kind::Remove: rows.remove(step.first, step.last - step.first + 1); break;
        case RowStep::Kind::Move: rows.move(step.first, step.to); break;
        case RowStep::Kind::Insert:
            for (int i = step.first; i <= step.last; ++i) rows.insert(i, after[i]);
            break;
        }
    }
}

} // namespace vl::api::cache
