#pragma once
// The one family of failures of the number classes and the engine, thrown by
// value and caught by reference to ParserException. The code is a string id of
// the resource library; the message is its text, looked up when the code is set.

#include <cstdint>
#include <string>

#include "numbers/ExpressionKey.h"

namespace tq {

class ParserException {
public:
    ParserException() = default;
    explicit ParserException(std::int32_t code) { SetCode(code); }
    ParserException(std::int32_t code, ExpressionKey key) : key_(key) { SetCode(code); }
    // A failure known only by its text (code -1).
    explicit ParserException(std::u16string message) : message_(std::move(message)) {}

    // Replaces code and text; the key stays.
    void SetCode(std::int32_t code);

    std::int32_t Code() const { return code_; }
    const std::u16string& Message() const { return message_; }
    const ExpressionKey& Key() const { return key_; }
    void SetKey(ExpressionKey key) { key_ = key; }
    // The default state: no error.
    bool IsNone() const { return code_ == -1 && message_.empty(); }

private:
    std::int32_t code_ = -1;
    std::u16string message_;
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
    explicit SyntaxError(std::u16string message) : ParserException(std::move(message)) {}
    explicit SyntaxError(const ParserException& other) : ParserException(other) {}
};

class ArgumentError : public ParserException {
public:
    explicit ArgumentError(std::int32_t code) : ParserException(code) {}
    explicit ArgumentError(std::u16string message) : ParserException(std::move(message)) {}
};

class BreakException : public ParserException {
public:
    BreakException() = default;
};

}  // namespace tq
