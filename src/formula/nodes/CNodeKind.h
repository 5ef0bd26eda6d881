#pragma once
// The base a node kind derives from: it makes the empty node of the kind
// that Clone fills, so that no kind writes that out again, and brings the
// rows' definition, which every kind's code walks.

#include <memory>

#include "formula/nodes/CFormulaNode.h"
#include "formula/nodes/NodeRow.h"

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
