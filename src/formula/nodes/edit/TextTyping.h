#pragma once
// Typing at the caret: text into the editable leaves (names, numbers and
// empty slots) and into free text. Each builds the change in a clone of the
// caret node's parent and returns it, or nothing when it does not apply; the
// caller swaps the clone in as one undoable command.

#include <memory>
#include <string>
#include <string_view>

namespace tq {

class CFormulaNode;
class CaretSnapshot;
class FormulaCaret;

// A lone blank splits the text at the caret and is not stored; it does
// nothing outside a text.
std::unique_ptr<CFormulaNode> InsertEditStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot,
                                                   std::u16string_view text);
std::unique_ptr<CFormulaNode> InsertEditStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot, char16_t character);

// Inside free text every character is stored, blanks included.
std::unique_ptr<CFormulaNode> InsertTextStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot,
                                                   std::u16string_view text);
std::unique_ptr<CFormulaNode> InsertTextStringText(FormulaCaret* caret, CFormulaNode** newNode,
                                                   CFormulaNode** oldParent,
                                                   CaretSnapshot* snapshot, char16_t character);

}  // namespace tq
