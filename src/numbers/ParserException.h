#pragma once
// The one family of failures of the number classes and the engine, thrown by
// value and caught by reference to ParserException. The code is a string id of
// the resource library. Throwing costs no look-up: the message is resolved only
// when someone asks for it, by MessageOf in resources/ExceptionText.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "numbers/ExpressionKey.h"

namespace tq {

class ParserException {
public:
    ParserException() = default;
    explicit ParserException(std::int32_t code) : code_(code) {}
    ParserException(std::int32_t code, ExpressionKey key) : code_(code), key_(key) {}
    // A failure known only by its text (code -1).
    explicit ParserException(std::u16string text) : explicitText_(std::move(text)) {}

    // Replaces the code and drops any explicit text, so the message becomes
    // the new code's; the key stays.
    void SetCode(std::int32_t code) {
        code_ = code;
        explicitText_.clear();
        appendedText_.clear();
    }

    // Adds ". " and `text` to the message, keeping the code and the key: the
    // failure of a definition told after the failure that met it.
    void AppendText(std::u16string_view text) {
        if (!appendedText_.empty())
            appendedText_ += u". ";
        appendedText_ += text;
    }
    // What AppendText added, without the leading ". ".
    const std::u16string& AppendedText() const { return appendedText_; }

    std::int32_t Code() const { return code_; }
    // The text the failure was made with; empty when its message is the
    // resource text of its code.
    const std::u16string& ExplicitText() const { return explicitText_; }
    const ExpressionKey& Key() const { return key_; }
    void SetKey(ExpressionKey key) { key_ = key; }
    // The default state: no error.
    bool IsNone() const { return code_ == -1 && explicitText_.empty(); }

private:
    std::int32_t code_ = -1;
    std::u16string explicitText_;
    std::u16string appendedText_;
    ExpressionKey key_;
};

class MathException : public ParserException {
public:
    explicit MathException(std::int32_t code) : ParserException(code) {}
    MathException(std::int32_t code, ExpressionKey key) : ParserException(code, key) {}
};

class SyntaxError : public ParserException {
public:
    explicit SyntaxError(std::int32_t code) : ParserException(code) {}
    SyntaxError(std::int32_t code, std::int32_t formulaKey, std::int32_t nodeId)
        : ParserException(code, ExpressionKey{formulaKey, nodeId}) {}
    explicit SyntaxError(std::u16string text) : ParserException(std::move(text)) {}
    explicit SyntaxError(const ParserException& other) : ParserException(other) {}
};

class ArgumentError : public ParserException {
public:
    explicit ArgumentError(std::int32_t code) : ParserException(code) {}
    explicit ArgumentError(std::u16string text) : ParserException(std::move(text)) {}
};

class BreakException : public ParserException {
public:
    BreakException() = default;
};

}  // namespace tq
