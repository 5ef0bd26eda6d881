#pragma once
// The formula trees of the unit-choice dialog's rows: each built once, when
// first asked for (however often the list measures or paints it), owned
// here and freed together when the rows are listed anew.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tq {

class CFormulaTree;

class UnitTreeCache {
public:
    // Null for an index that has no row.
    using Builder = std::function<std::unique_ptr<CFormulaTree>(std::int32_t index)>;

    explicit UnitTreeCache(Builder builder);
    ~UnitTreeCache();
    UnitTreeCache(const UnitTreeCache&) = delete;
    UnitTreeCache& operator=(const UnitTreeCache&) = delete;

    // The row's tree, built on the first ask; null when it has none.
    CFormulaTree* Get(std::int32_t index);
    void Clear();
    // Trees built since the cache was made.
    std::int32_t GetBuildCount() const { return builds_; }

private:
    Builder builder_;
    // A row without a tree is remembered as null.
    std::map<std::int32_t, std::unique_ptr<CFormulaTree>> trees_;
    std::int32_t builds_ = 0;
};

}  // namespace tq
