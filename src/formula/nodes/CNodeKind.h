#pragma once
// The base a node kind derives from: it makes the empty node of the kind
// that Clone fills, so that no kind writes that out again.

#include <memory>

#include "formula/nodes/CFormulaNode.h"

namespace tq {

template <typename Kind, typename Base = CFormulaNode>
class CNodeKind : public Base {
protected:
    using Base::Base;

    std::unique_ptr<CFormulaNode> NewOfSameKind() const override {
        return std::make_unique<Kind>();
    }
};

}  // namespace tq
