#pragma once
// The one table of the classes a formula archive knows, which its writer and
// its reader both follow: the formula, the node classes with the ids they
// take in every archive (the order in which a formula registers them), their
// base classes, how each body is laid out, and the value classes, which are
// written only by value and never show their id.

#include <cstdint>
#include <span>
#include <string_view>

#include "catalogue/FormulaNodeType.h"

namespace tq {

// The archive's id of each class. Ids 0 to 40 reach the stream; the value
// classes after them only get a class preamble.
enum class ArchiveClass : std::int16_t {
    FormulaTree = 0,
    FormulaNode = 1,
    Root = 2,
    Symbol = 3,
    OpenBrace = 4,
    CloseBrace = 5,
    Row = 6,
    Plus = 7,
    Minus = 8,
    Multiplication = 9,
    Comma = 10,
    Division = 11,
    Superscript = 12,
    Subscript = 13,
    PowerTo = 14,
    NthRoot = 15,
    SquareRoot = 16,
    Unification = 17,
    Collection = 18,
    String = 19,
    EditString = 20,
    TextString = 21,
    Factorial = 22,
    MultiOperation = 23,
    Sum = 24,
    Product = 25,
    Log = 26,
    Modulus = 27,
    Integral = 28,
    Differencial = 29,
    Equation = 30,
    NumberType = 31,
    RealResult = 32,
    IntegerResult = 33,
    RationalResult = 34,
    ComplexResult = 35,
    AutoResult = 36,
    ResultsUnification = 37,
    Assignment = 38,
    Measure = 39,
    Picture = 40,
    // Value classes.
    RealCoeffMeasure,
    IntegerCoeffMeasure,
    RationalCoeffMeasure,
    ComplexCoeffMeasure,
    RealParams,
    IntegerParams,
    RationalParams,
    ComplexParams,
    Real,
    Integer,
    Rational,
    Complex,
    CompoundMeasure,
    MeasureVector,
    NumberMeasure,
    None = -1,
};

// The classes whose ids a stream may name.
inline constexpr std::int16_t kStreamClassCount = 41;
inline constexpr std::int16_t kArchiveClassCount = 56;

// What follows a node's construct data.
enum class BodyLayout : std::uint8_t {
    // The formula's: its root pointer. Also value classes (their own code).
    Special,
    // The node base body itself: rows, children with their flags, text.
    NodeBase,
    // A base part (the class of `bodyBase`) by value, nothing after it.
    BasePart,
    // The text leaves: base part, then the empty-placeholder byte.
    TextLeaf,
    // Base part, then the node's unit: type, category text, unit by value.
    NumberType,
    // Base part (the number-type part), then the records of the result's type.
    Result,
    // Base part, then the picture's size, format, stride and pixels.
    Picture,
};

struct ArchiveClassInfo {
    ArchiveClass id;
    std::string_view name;
    // The class it derives from, as the archive knows it (None: no base).
    ArchiveClass base;
    // Objects of tracked classes carry object ids.
    bool tracked;
    // The node kind of the class's objects; 0 for a class no node is made of
    // (the formula, the abstract bases, the value classes).
    FormulaNodeType nodeType;
    BodyLayout layout;
    // The base part that leads the body (None: none).
    ArchiveClass bodyBase;
    // Whether a pointer to the class is followed by construct data (the
    // owning formula and the size level).
    bool constructData;
};

std::span<const ArchiveClassInfo> ArchiveClasses();
// The row of a class; null outside the table.
const ArchiveClassInfo* FindArchiveClass(ArchiveClass id);
// The class of a node kind; null for a kind the archive does not know.
const ArchiveClassInfo* ArchiveClassOfNode(FormulaNodeType type);
// Whether objects of the class are nodes (it derives from the node base).
bool IsNodeClass(ArchiveClass id);

}  // namespace tq
