/*
 * Looks a tree up by row index and calls the builder only on a miss.
 */
#include "units/UnitTreeCache.h"

#include "formula/tree/CFormulaTree.h"

namespace tq {

UnitTreeCache::UnitTreeCache(Builder builder) : builder_(std::move(builder)) {}

UnitTreeCache::~UnitTreeCache() = default;

CFormulaTree* UnitTreeCache::Get(std::int32_t index) {
    if (const auto found = trees_.find(index); found != trees_.end())
        return found->second.get();
    std::unique_ptr<CFormulaTree> tree = builder_(index);
    if (tree)
        ++builds_;
    // A null result is stored too, so the builder is not asked again before Clear.
    return trees_.emplace(index, std::move(tree)).first->second.get();
}

void UnitTreeCache::Clear() {
    trees_.clear();
}

}  // namespace tq
