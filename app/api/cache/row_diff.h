#pragma once
// Row changes that turn one keyed list into another: removals, then moves, then insertions, each
// step's indexes valid for the list as the earlier steps left it. Rows that keep their place stay
// put (only rows outside a longest run of kept order move), so views keep selection and scroll.
#include <QString>
#include <QStringList>
#include <vector>

namespace vl::api::cache {

struct RowStep {
    enum class Kind { Remove, Move, Insert };
    Kind kind = Kind::Remove;
    int first = 0;  // Remove/Insert: the first row; Move: the row that moves
    int last = 0;   // Remove/Insert: the last row (inclusive)
    int to = 0;     // Move: the row's index once moved
    bool operator==(const RowStep&) const = default;
};

// Keys must be unique within each list (see uniqueKeys).
std::vector<RowStep> planRows(const QStringList& before, const QStringList& after);

// `keys` with repeated keys told apart ("k", "k#2", …), so that planRows can work with them.
QStringList uniqueKeys(const QStringList& keys);

// Applies steps to a list of keys, as a model would apply them to its rows.
void applyRows(QStringList& rows, const std::vector<RowStep>& steps, const QStringList& after);

} // namespace vl::api::cache
