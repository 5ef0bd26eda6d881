// CCalcEngine: filing errors on the records of the symbol table, with the
// messages that tell the owning windows.

#include "engine/CCalcEngine.h"
#include "numbers/ErrorCodes.h"

namespace tq {
namespace {

// The node to mark for an error at `position` of `text`: the character
// there, the last one when the error lies at the end, none for an empty text.
std::int32_t ErrorNode(const ParserString& text, std::int32_t position) {
    const std::int32_t length = text.GetLength();
    if (position >= 0 && position < length)
        return text.GetSource(position);
    // An error at or past the end lands on the last character: with length 5, positions 5 and 9
    // both give the source of character 4. Position 0 of an empty text and negative positions fall
    // through to -1.
    if (position >= length && position > 0 && length > 0)
        return text.GetSource(length - 1);
    return -1;
}

}  // namespace

// --- Errors

void CCalcEngine::StoreError(const ParserException& error) {
    // The position and text come from current_, the worker's own expression, while the error goes
    // on the table's record of the same key. If that record is gone, nothing is stored or posted.
    CriticalSectionGuard lock(tableLock_);
    ParserExpression* result = table_.FindResult(current_.GetKey());
    if (result == nullptr)
        return;
    const std::int32_t position = current_.GetErrorPosition();
    if (const std::int32_t node = ErrorNode(current_.GetText(), position); node != -1)
        result->SetErrorNode(node);
    result->SetError(error, position);
    // Filed after SetErrorNode and SetError, so that what is filed already carries the error.
    table_.StoreFinishedResult(*result);
    const ExpressionKey key = result->GetKey();
    const FormulaWindowRef window = result->GetWindow();
    table_.RemovePendingKey(key);
    PostFormulaResult(window, key.formulaKey, {.stored = true});
}

// Unlike StoreError, this reads position and text from the record itself, so it works for keys
// other than the current one. The caller must have set the position on the record first, as
// StoreCancelled does.
void CCalcEngine::StoreErrorAt(const ExpressionKey& key, const ParserException& error) {
    CriticalSectionGuard lock(tableLock_);
    ParserExpression* result = table_.FindResult(key);
    if (result == nullptr)
        return;
    const std::int32_t position = result->GetErrorPosition();
    if (const std::int32_t node = ErrorNode(result->GetText(), position); node != -1)
        result->SetErrorNode(node);
    result->SetError(error, position);
    table_.StoreFinishedResult(*result);
    const FormulaWindowRef window = result->GetWindow();
    table_.RemovePendingKey(key);
    PostFormulaResult(window, key.formulaKey, {.stored = true});
}

void CCalcEngine::StoreDefinitionError(const ParserException& error, std::int32_t position) {
    CriticalSectionGuard lock(tableLock_);
    const ExpressionKey key = current_.GetKey();
    if (key.nodeId == -1)
        return;
    ParserExpression* definition = table_.FindVariableAt(key);
    if (definition == nullptr)
        definition = table_.FindFunctionAt(key);
    if (definition == nullptr)
        definition = table_.FindUnitAt(key);
    if (definition == nullptr)
        return;
    const ParserString& text = current_.GetText();
    const std::int32_t node =
        position < text.GetLength() ? ErrorNode(text, position) : ErrorNode(text, text.GetLength());
    // Here -1 is stored too, whereas the result paths leave the node untouched when there is no
    // character to mark.
    definition->SetErrorNode(node);
    definition->SetError(error, position);
    table_.NoteDefinitionsChanged();
    table_.StoreFinishedResult(*definition);
    PostFormulaResult(definition->GetWindow(), key.formulaKey, {.stored = true});
}

void CCalcEngine::StoreCancelled(ParserException error) {
    // StoreErrorAt and StoreError take tableLock_ again while it is held here, so the lock must
    // allow re-entry by the same thread.
    CriticalSectionGuard lock(tableLock_);
    error.SetCode(err::kCancelled);
    bool hadCurrent = false;
    // The loop walks a copy, so changes to started_ during the calls cannot upset the iteration.
    const std::vector<StartedNotice> started = started_;
    for (const StartedNotice& notice : started) {
        const ExpressionKey key{notice.formulaKey, notice.nodeId};
        ParserExpression* result = table_.FindResult(key);
        if (result == nullptr)
            continue;
        error.SetKey(key);
        result->SetError(error, 0);
        StoreErrorAt(key, error);
        // Counts only when a record was found; otherwise the current key still goes through
        // StoreError below.
        hadCurrent = hadCurrent || key == current_.GetKey();
    }
    if (!hadCurrent) {
        error.SetKey(current_.GetKey());
        // StoreError takes its position from current_, so the 0 must be set there first.
        current_.SetError(error, 0);
        StoreError(error);
    }
}

}  // namespace tq
