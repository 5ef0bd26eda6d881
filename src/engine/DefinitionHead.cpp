// CCalcEngine: definitions of user variables, functions and units. The head
// of a definition (its name, aliases, parameters or unit category) is read
// with a tokenizer of its own on the GUI thread, the definition filed under
// the table lock, and the windows asked to recalculate what used it.

#include <algorithm>

#include "catalogue/NodeSymbol.h"
#include "engine/CCalcEngine.h"
#include "engine/Tokenizer.h"
#include "numbers/ErrorCodes.h"

namespace tq {
namespace {

// Catalogue groups of user definitions.
constexpr std::int32_t kFunctionGroup = 9;
constexpr std::int32_t kValueGroup = 10;

std::int32_t NodeAt(const ParserString& text, std::int32_t position) {
    const std::int32_t length = text.GetLength();
    if (length == 0)
        return -1;
    return text.GetSource(std::clamp(position, 0, length - 1));
}

}  // namespace

void CCalcEngine::DefineSymbol(const ParserExpression& head,
                               const CVariableExpression& definition) {
    {
        CriticalSectionGuard lock(tableLock_);
        RestartDelay();
        const ExpressionKey key = definition.GetKey();
        {
            // A running evaluation of this very definition is broken; any
            // other runs on, and nobody waits.
            CriticalSectionTryGuard idle(evaluationLock_);
            if (!idle.Owns() && current_.GetKey() == key) {
                RequestBreak();
                restartDelay_.Set();
            }
        }
        // What used the old definition and what uses the new one, each
        // formula asked once.
        AffectedFormulas affected;
        if (table_.FindVariableAt(key) == nullptr && table_.FindFunctionAt(key) == nullptr &&
            table_.FindUnitAt(key) != nullptr) {
            ClearUnitPrecisions();
            table_.ClearUserUnitValueCaches();
        }
        CollectDependentFormulas(key, affected);
        DefinitionHead parsed;
        if (ParseDefinitionHead(head, key, parsed, definition.GetKind() == EXPRESSION_USER_UNIT))
            FileDefinition(definition, parsed, head.GetKey().nodeId);
        CollectDependentFormulas(key, affected);
        for (const auto& [window, formulaKey] : affected)
            PostFormulaResult(window, formulaKey, {.recalculate = true});
    }
    runPermission_.Set();
    queueNotEmpty_.Set();
}

void CCalcEngine::FileDefinition(const CVariableExpression& definition, const DefinitionHead& head,
                                 std::int32_t headNode) {
    const ExpressionKey key = definition.GetKey();
    const FormulaWindowRef& window = definition.GetWindow();
    const ParserString name(head.name, headNode);
    std::int32_t group = kValueGroup;
    bool filed = false;
    if (definition.GetKind() == EXPRESSION_USER_VARIABLE && head.parameters.empty()) {
        filed = table_.DefineVariable(window, key.formulaKey, key.nodeId, definition.GetText(),
                                      name, head.firstAlias, head.secondAlias);
    } else if (definition.GetKind() == EXPRESSION_USER_VARIABLE) {
        group = kFunctionGroup;
        filed = table_.DefineFunction(window, key.formulaKey, key.nodeId, definition.GetText(),
                                      name, head.parameters, head.firstAlias, head.secondAlias);
    } else if (definition.GetKind() == EXPRESSION_USER_UNIT) {
        ClearUnitPrecisions();
        const std::u16string& category =
            head.parameters.empty() ? table_.GetBuiltinCategory() : head.parameters.front();
        filed = table_.AddUserUnit(window, key.formulaKey, key.nodeId, name, head.firstAlias,
                                   ParserString(category, headNode), definition.GetText());
    }
    if (!filed)
        return;
    const NodeSymbol entry(head.name, head.firstAlias, group);
    // The catalogue keeps equal entries side by side, and a removal takes
    // one: a redefinition must not add a second.
    CNodeSymbols& catalogue = *catalogue_;
    const auto& symbols = catalogue.Symbols();
    if (std::none_of(symbols.begin(), symbols.end(),
                     [&](const NodeSymbol& s) { return s.IsSame(entry); }))
        catalogue.AddSymbol(entry);
    window.AddSuggestion(entry);
    if (definition.GetKind() == EXPRESSION_USER_UNIT && !head.parameters.empty()) {
        NodeSymbol categoryEntry = entry;
        categoryEntry.SetName(head.parameters.front());
        window.AddSuggestion(categoryEntry);
    }
}

bool CCalcEngine::ParseDefinitionHead(const ParserExpression& head,
                                      const ExpressionKey& definitionKey, DefinitionHead& out,
                                      bool unit) {
    const std::u16string& text = head.GetText().GetText();
    std::int32_t position = 0;
    std::u16string token;
    auto next = [&] { return NextDefinitionToken(text, position, token); };
    std::int32_t at = 0;
    if (!head.GetWindow().GetFormulaIndex(head.GetKey().formulaKey, at))
        return false;
    out = DefinitionHead{};
    TokenKind t = next();
    std::int32_t nameLength = 0;
    try {
        if (t != TokenKind::Name) {
            position = 0;
            throw SyntaxError(err::kNameExpected);
        }
        out.name = token;
        nameLength = static_cast<std::int32_t>(token.size());
        t = next();
        if (unit && t == TokenKind::OpenParenthesis) {
            if (next() != TokenKind::Name)
                throw SyntaxError(err::kNameExpected);
            out.name = token;
            if (next() != TokenKind::Comma) {
                position = 0;
                throw SyntaxError(err::kUnexpectedSymbol);
            }
            if (next() != TokenKind::Name)
                throw SyntaxError(err::kNameExpected);
            out.parameters.push_back(token);
            if (next() != TokenKind::CloseParenthesis) {
                position = nameLength;
                throw SyntaxError(err::kUnexpectedSymbol);
            }
            t = next();
        }
        for (std::u16string* alias : {&out.firstAlias, &out.secondAlias}) {
            if (t == TokenKind::End)
                return true;
            if (t != TokenKind::Comma)
                break;
            if (next() != TokenKind::Name)
                throw SyntaxError(err::kNameExpected);
            *alias = token;
            t = next();
        }
        if (t == TokenKind::End)
            return true;
        // Units have no parameters.
        if (t != TokenKind::OpenBracket || unit) {
            position = nameLength;
            throw SyntaxError(err::kUnexpectedSymbol);
        }

        // From here on an error needs a record to be shown on: the function
        // without parameters or body.
        auto filePlaceholder = [&] {
            table_.DefineFunction(head.GetWindow(), definitionKey.formulaKey, definitionKey.nodeId,
                                  ParserString(), ParserString(out.name, head.GetKey().nodeId), {},
                                  out.firstAlias, out.secondAlias);
        };
        if (table_.FindNearestUserValue(out.name, at) != nullptr) {
            filePlaceholder();
            throw SyntaxError(err::kNameInUse, definitionKey.formulaKey, definitionKey.nodeId);
        }
        t = next();
        filePlaceholder();
        for (;;) {
            if (t != TokenKind::Name)
                throw SyntaxError(err::kNameExpected);
            if (token == out.name)
                throw SyntaxError(err::kParameterIsFunctionName);
            if (table_.FindNearestFunction(token, at - 1) != nullptr) {
                table_.AddUsedName(token, definitionKey);
                throw SyntaxError(err::kParameterIsFunctionName);
            }
            if (table_.FindNearestUserValue(token, at - 1) != nullptr) {
                table_.AddUsedName(token, definitionKey);
                throw SyntaxError(err::kNameInUse);
            }
            out.parameters.push_back(token);
            t = next();
            if (t == TokenKind::Comma) {
                t = next();
                continue;
            }
            if (t == TokenKind::CloseBracket)
                break;
            throw SyntaxError(err::kNameExpected);
        }
        t = next();
        if (t == TokenKind::Comma) {
            if (next() != TokenKind::Name)
                throw SyntaxError(err::kNameExpected);
            out.firstAlias = token;
            t = next();
        }
        if (t != TokenKind::End)
            throw SyntaxError(err::kNameExpected);
        return true;
    } catch (const SyntaxError& e) {
        StoreHeadError(head, definitionKey, e, position);
        return false;
    }
}

void CCalcEngine::StoreHeadError(const ParserExpression& head, const ExpressionKey& key,
                                 const ParserException& error, std::int32_t position) {
    ParserExpression* definition = table_.FindVariableAt(key);
    if (definition == nullptr)
        definition = table_.FindFunctionAt(key);
    if (definition == nullptr)
        definition = table_.FindUnitAt(key);
    if (definition == nullptr) {
        // Nothing filed yet at the key: a nameless record carries the error,
        // so that the failure shows on its formula. No name finds it.
        if (!table_.DefineVariable(head.GetWindow(), key.formulaKey, key.nodeId, ParserString(),
                                   ParserString(), u"", u""))
            return;
        definition = table_.FindVariableAt(key);
        if (definition == nullptr)
            return;
    }
    definition->SetErrorNode(NodeAt(head.GetText(), position));
    definition->SetError(error, position);
    table_.NoteDefinitionsChanged();
    table_.StoreFinishedResult(*definition);
    PostFormulaResult(definition->GetWindow(), key.formulaKey, {.stored = true});
}

}  // namespace tq
