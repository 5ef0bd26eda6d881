/*
 * Keeps running sums of formula heights and a count of each width, so positions and extents follow
 * single changes cheaply. Reset builds both from scratch, and Set then carries one formula's
 * change into them. Top and IndexAt are inverse walks over the same tree, from index to offset and
 * back.
 */
#include "formula/window/FormulaExtents.h"

#include <algorithm>
#include <utility>

namespace tq {

void FormulaExtents::Reset(std::vector<std::int32_t> heights, std::vector<std::int32_t> widths) {
    heights_ = std::move(heights);
    widthOf_ = std::move(widths);
    widthOf_.resize(heights_.size(), 0);
    const std::size_t n = heights_.size();
    // Built in one pass: each node hands its sum to its parent.
    tree_.assign(n + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        tree_[i] += heights_[i - 1];
        // i & (~i + 1) is i's lowest set bit; with heights 10, 20, 30 entry 1 passes 10 to entry
        // 2, which becomes 30.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
    // A run of one width (a document just read is all estimates) counted at
    // once.
    widths_.clear();
    for (std::size_t i = 0; i < n;) {
        std::size_t next = i + 1;
        while (next < n && widthOf_[next] == widthOf_[i])
            ++next;
        widths_[widthOf_[i]] += static_cast<std::int32_t>(next - i);
        i = next;
    }
}

void FormulaExtents::Set(std::int32_t index, std::int32_t height, std::int32_t width) {
    if (index < 0 || index >= GetCount())
        return;
    const auto at = static_cast<std::size_t>(index);
    if (const std::int64_t delta = height - heights_[at]; delta != 0) {
        heights_[at] = height;
        for (std::size_t i = at + 1; i < tree_.size(); i += i & (~i + 1))
            tree_[i] += delta;
    }
    if (width != widthOf_[at]) {
        RemoveWidth(widthOf_[at]);
        widthOf_[at] = width;
        AddWidth(width);
    }
}

std::int64_t FormulaExtents::Top(std::int32_t index) const {
    std::int64_t sum = 0;
    for (auto i = static_cast<std::size_t>(std::clamp(index, 0, GetCount())); i > 0;
         i -= i & (~i + 1))
        sum += tree_[i];
    return sum;
}

std::int32_t FormulaExtents::IndexAt(std::int64_t y) const {
    const std::size_t n = heights_.size();
    if (n == 0)
        return -1;
    // The longest prefix whose sum stays at or below y.
    std::size_t step = 1;
    // Starts from the largest power of two within n; with heights 10, 20, 30 and y = 29, step 2
    // fails (30 > 29), step 1 takes 10, and index 1 results.
    while (step * 2 <= n)
        step *= 2;
    std::size_t at = 0;
    std::int64_t rest = y;
    for (; step > 0; step /= 2)
        if (at + step <= n && tree_[at + step] <= rest) {
            at += step;
            rest -= tree_[at];
        }
    return static_cast<std::int32_t>(std::min(at, n - 1));
}

void FormulaExtents::AddWidth(std::int32_t width) {
    ++widths_[width];
}

void FormulaExtents::RemoveWidth(std::int32_t width) {
    const auto found = widths_.find(width);
    // An emptied width must go, since Widest reads the largest key left.
    if (found != widths_.end() && --found->second == 0)
        widths_.erase(found);
}

}  // namespace tq
