#pragma once
// Counts, per board view, the holders that draw something beneath its ink layer. While any holder
// remains the view draws with the 2D renderer on a transparent page.
#include <QString>
#include <map>

namespace vl::board {

class UnderlayCount {
public:
    // True when the view switched to drawing over an underlay.
    bool hold(const QString& viewId);
    // True when the last holder left; a release without a hold changes nothing.
    bool release(const QString& viewId);
    int count(const QString& viewId) const;
    bool hasUnderlay(const QString& viewId) const { return count(viewId) > 0; }

private:
    std::map<QString, int> counts_;
};

} // namespace vl::board
