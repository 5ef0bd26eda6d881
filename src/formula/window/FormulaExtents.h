#pragma once
// The heights and widths of a window's formulas in document order, kept so
// that where a formula starts, which formula stands at a height and the
// document's extent cost a logarithm of the formulas, not a walk of them: a
// result that changes one formula's height shifts what lies below by a sum.

#include <cstdint>
#include <map>
#include <vector>

namespace tq {

class FormulaExtents {
public:
    // Every formula's height (its gap below included) and width at once.
    void Reset(std::vector<std::int32_t> heights, std::vector<std::int32_t> widths);
    void Set(std::int32_t index, std::int32_t height, std::int32_t width);

    std::int32_t GetCount() const { return static_cast<std::int32_t>(heights_.size()); }
    std::int32_t HeightAt(std::int32_t index) const {
        return heights_[static_cast<std::size_t>(index)];
    }
    // The heights of the formulas before `index`.
    std::int64_t Top(std::int32_t index) const;
    std::int64_t Total() const { return Top(GetCount()); }
    std::int32_t Widest() const { return widths_.empty() ? 0 : widths_.rbegin()->first; }
    // The formula whose span [Top(i), Top(i + 1)) holds `y`: 0 above the
    // first, the last below the end; -1 without formulas.
    std::int32_t IndexAt(std::int64_t y) const;

private:
    void AddWidth(std::int32_t width);
    void RemoveWidth(std::int32_t width);

    std::vector<std::int32_t> heights_;
    std::vector<std::int32_t> widthOf_;
    // A Fenwick tree of the heights: tree_[i] sums those of (i - lowbit(i), i].
    std::vector<std::int64_t> tree_;
    // How many formulas have each width.
    std::map<std::int32_t, std::int32_t> widths_;
};

}  // namespace tq
