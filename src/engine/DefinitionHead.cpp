// CCalcEngine: definitions of user variables, functions and units. The head
// of a definition (its name, aliases, parameters or unit category) is read
// with a tokenizer of its own on the GUI thread, the definition filed under
// the table lock, and the windows asked to recalculate what used it.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// The head's own tokenizer: where its reading stands, and the last token's
// text.
struct HeadTokens {
    std::u16string_view text;
    std::int32_t position = 0;
    std::u16string token;
    TokenKind Next() { return NextDefinitionToken(text, position, token); }
};

// The name `t` starts, and of a unit "(name, category)"; `t` is left on the
// token after them. Returns the length of the head's first name, where the
// errors of what follows it are shown.
std::int32_t ReadHeadName(HeadTokens& tokens, TokenKind& t, bool unit, std::u16string& name,
                          std::vector<std::u16string>& category) {
    if (t != TokenKind::Name) {
        tokens.position = 0;
        throw SyntaxError(err::kNameExpected);
    }
    name = tokens.token;
    const auto nameLength = static_cast<std::int32_t>(tokens.token.size());
    t = tokens.Next();
    if (!unit || t != TokenKind::OpenParenthesis)
        return nameLength;
    if (tokens.Next() != TokenKind::Name)
        throw SyntaxError(err::kNameExpected);
    name = tokens.token;
    if (tokens.Next() != TokenKind::Comma) {
        tokens.position = 0;
        throw SyntaxError(err::kUnexpectedSymbol);
    }
    if (tokens.Next() != TokenKind::Name)
        throw SyntaxError(err::kNameExpected);
    category.push_back(tokens.token);
    if (tokens.Next() != TokenKind::CloseParenthesis) {
        tokens.position = nameLength;
        throw SyntaxError(err::kUnexpectedSymbol);
    }
    t = tokens.Next();
    return nameLength;
}

// Up to two aliases, each after a comma; true when the head ends after them.
bool ReadAliases(HeadTokens& tokens, TokenKind& t, std::u16string& first, std::u16string& second) {
    for (std::u16string* alias : {&first, &second}) {
        if (t == TokenKind::End)
            return true;
        if (t != TokenKind::Comma)
            break;
        if (tokens.Next() != TokenKind::Name)
            throw SyntaxError(err::kNameExpected);
        *alias = tokens.token;
        t = tokens.Next();
    }
    return t == TokenKind::End;
}

// A function's parameters from `t` to its closing bracket, which stays
// current: none may be the function's name, nor a function, variable or unit
// visible above the formula at `at` (whose name then counts as used by the
// definition at `key`).
void ReadParameters(CSymbolTable& table, HeadTokens& tokens, TokenKind t,
                    const std::u16string& functionName, std::int32_t at, const ExpressionKey& key,
                    std::vector<std::u16string>& parameters) {
    for (;;) {
        if (t != TokenKind::Name)
            throw SyntaxError(err::kNameExpected);
        if (tokens.token == functionName)
            throw SyntaxError(err::kParameterIsFunctionName);
        if (table.FindNearestFunction(tokens.token, at - 1) != nullptr) {
            table.AddUsedName(tokens.token, key);
            throw SyntaxError(err::kParameterIsFunctionName);
        }
        if (table.FindNearestUserValue(tokens.token, at - 1) != nullptr) {
            table.AddUsedName(tokens.token, key);
            throw SyntaxError(err::kNameInUse);
        }
        parameters.push_back(tokens.token);
        t = tokens.Next();
        if (t == TokenKind::Comma) {
            t = tokens.Next();
            continue;
        }
        if (t == TokenKind::CloseBracket)
            return;
        throw SyntaxError(err::kNameExpected);
    }
}

// After a function's parameters, one alias at most, and the head's end.
void ReadFunctionAlias(HeadTokens& tokens, std::u16string& alias) {
    TokenKind t = tokens.Next();
    if (t == TokenKind::Comma) {
        if (tokens.Next() != TokenKind::Name)
            throw SyntaxError(err::kNameExpected);
        alias = tokens.token;
        t = tokens.Next();
    }
    if (t != TokenKind::End)
        throw SyntaxError(err::kNameExpected);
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
    if (!catalogue.HasSame(entry))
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
    std::int32_t at = 0;
    if (!head.GetWindow().GetFormulaIndex(head.GetKey().formulaKey, at))
        return false;
    out = DefinitionHead{};
    HeadTokens tokens{head.GetText().GetText(), 0, {}};
    TokenKind t = tokens.Next();
    try {
        const std::int32_t nameLength = ReadHeadName(tokens, t, unit, out.name, out.parameters);
        if (ReadAliases(tokens, t, out.firstAlias, out.secondAlias))
            return true;
        // Units have no parameters.
        if (t != TokenKind::OpenBracket || unit) {
            tokens.position = nameLength;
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
        t = tokens.Next();
        filePlaceholder();
        ReadParameters(table_, tokens, t, out.name, at, definitionKey, out.parameters);
        ReadFunctionAlias(tokens, out.firstAlias);
        return true;
    } catch (const SyntaxError& e) {
        StoreHeadError(head, definitionKey, e, tokens.position);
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
