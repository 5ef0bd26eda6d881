#pragma once
// A node read as its kind's class, for the text visitors' cases.

#include "formula/nodes/CFormulaNode.h"

namespace tq {

// Null for a node of the kind's code in another class (a test's stand-in),
// which then writes the plain form.
template <typename Kind>
const Kind* NodeAs(const CFormulaNode& node) {
    return dynamic_cast<const Kind*>(&node);
}

}  // namespace tq
