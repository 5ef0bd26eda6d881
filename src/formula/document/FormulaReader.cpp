// The reading half of FormulaArchive.h.

#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "formula/document/ArchiveClasses.h"
#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/FormulaArchive.h"
#include "formula/nodes/NodeFont.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/FormulaShape.h"
#include "formula/tree/NodeKinds.h"
#include "numbers/Precision.h"

namespace tq {

namespace {

// The smallest bodies: a child is its class id, object id and two flag
// bytes; a row its child count; a unit factor two names and two powers.
constexpr std::size_t kMinChildBytes = 8;
constexpr std::size_t kMinRowBytes = 4;
constexpr std::size_t kMinFactorBytes = 16;
// The children a row makes room for at once as it is read.
constexpr std::int32_t kReservedChildren = 16;
// More digits than any value's exact text has: the engine computes at most
// a few ten thousand.
constexpr std::size_t kMaxRealDigits = 1 << 20;

[[noreturn]] void Fail(const char* what) {
    ArchiveInput::Fail(what);
}

std::int32_t InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    if (value < low || value > high)
        Fail("a parameter out of its range");
    return value;
}

// The precision at which a number text reads back the value it was written
// from: the largest whose exact text has as many digits (so that a value
// written at p bits reads at p bits or finer, and writes the same text
// again). A text of fewer than two digits, or none (NaN, infinities), reads
// at the default precision.
std::int32_t PrecisionForDigits(std::size_t digits) {
    if (digits < 2)
        return kDefaultPrecisionBits;
    std::int64_t low = 1;
    std::int64_t high = static_cast<std::int64_t>(digits) * 4;
    while (low < high) {
        const std::int64_t middle = (low + high + 1) / 2;
        if (mpfr_get_str_ndigits(10, static_cast<mpfr_prec_t>(middle)) <= digits)
            low = middle;
        else
            high = middle - 1;
    }
    return static_cast<std::int32_t>(low);
}

// MPFR's decimal syntax (NaN and the infinities included), read whole.
Real RealFromText(const std::u16string& text) {
    std::string narrow;
    narrow.reserve(text.size());
    std::size_t digits = 0;
    bool inExponent = false;
    for (char16_t unit : text) {
        if (unit == 0 || unit > 0x7F)
            Fail("a number text that is not one");
        const char c = static_cast<char>(unit);
        inExponent = inExponent || c == 'e' || c == 'E' || c == '@';
        digits += !inExponent && c >= '0' && c <= '9' ? 1 : 0;
        narrow.push_back(c);
    }
    if (narrow.empty() || digits > kMaxRealDigits)
        Fail("a number text that is not one");
    Real value(PrecisionForDigits(digits));
    char* end = nullptr;
    mpfr_strtofr(value.Mpfr(), narrow.c_str(), &end, 10, MPFR_RNDN);
    if (end != narrow.c_str() + narrow.size())
        Fail("a number text that is not one");
    return value;
}

class FormulaReader {
public:
    FormulaReader(ArchiveInput& in, CFormulaTree& formula) : in_(in), formula_(formula) {}

    void Formula() {
        // Nothing changes the settings while a formula is read.
        const NodeFontStore::Steady steadyFonts(*formula_.GetFontStore());
        in_.Introduce(ArchiveClass::FormulaTree);
        formulaId_ = in_.NewObjectId();
        const std::int32_t firstId = formula_.GetNodeIdCounter();
        std::unique_ptr<CFormulaNode> root = Pointer(1, 0, ArchiveClass::Root);
        CheckNode(*root);
        // The shape check before normalising, made here without a second
        // walk of the formula: each node was checked against its kind as it
        // stood whole, and the reading itself gave the rest (a root with
        // fresh nodes below it, each adopted by its row's owner with an id of
        // its own in this formula, at most kMaxFormulaDepth deep), provided
        // that every node of the formula is one it read. A kind that made a
        // node of its own as it was read takes the whole check.
        const std::int32_t lastId = formula_.GetNodeIdCounter();
        const bool onlyNodesRead = firstId >= 0 && lastId <= kMaxNodeId &&
                                   std::int64_t{lastId} - firstId == nodesRead_ &&
                                   root->GetType() == NODE_TYPE_ROOT;
        // The root keeps the level it was written with: moving it to its first
        // element's level would move every element with it, and a formula
        // would not read back as it was saved.
        formula_.SetRoot(std::move(root));
        const bool sound =
            onlyNodesRead ? nodesSound_ && NestedDepth(*formula_.GetRoot()) <= kMaxFormulaDepth &&
                                formula_.CheckShapeAfterNormalizing().IsSound()
                          : formula_.CheckShapeAsLaidOut().IsSound();
        if (!sound) {
            formula_.SetRoot(nullptr);
            Fail("a formula of a shape its kinds do not take");
        }
        // Every formula written holds an element, if only its empty text:
        // one without (no row read, or an empty one) would have no caret stop.
        const NodeRow* main = formula_.GetRoot()->GetRows().GetAt(0);
        if (!main || main->GetCount() == 0) {
            formula_.SetRoot(nullptr);
            Fail("a formula without elements");
        }
    }

private:
    // A node read where a pointer stands, `depth` levels below the formula;
    // `expected` names the one class allowed there (None: any node class).
    std::unique_ptr<CFormulaNode> Pointer(std::int32_t depth, std::int32_t parentLevel,
                                          ArchiveClass expected = ArchiveClass::None) {
        if (depth > kMaxFormulaDepth)
            Fail("a formula nested too deeply");
        const std::int16_t id = in_.I16();
        const ArchiveClassInfo* info =
            id >= 0 && id < kStreamClassCount ? FindArchiveClass(ArchiveClass{id}) : nullptr;
        if (!info || info->nodeType == NODE_TYPE_NONE ||
            (expected != ArchiveClass::None && info->id != expected))
            Fail("a class that stands for no node here");
        in_.Introduce(info->id);
        // A node met before would be shared or cyclic: only new objects.
        in_.NewObjectId();
        std::int32_t level = parentLevel;
        if (info->constructData) {
            if (in_.I16() != static_cast<std::int16_t>(ArchiveClass::FormulaTree) ||
                in_.U32() != formulaId_)
                Fail("a node of another formula");
            level = InRange(in_.I32(), 0, 2);
        }
        std::unique_ptr<CFormulaNode> node = FindNodeKind(info->nodeType)->makeIn(&formula_, level);
        ++nodesRead_;
        Body(*info, *node, depth);
        return node;
    }

    // A node whose body and flags are read, in its row: nothing read later
    // changes it.
    void CheckNode(const CFormulaNode& node) {
        if (nodesSound_ && CheckNodeRows(node) != ShapeFault::None)
            nodesSound_ = false;
    }

    void Body(const ArchiveClassInfo& info, CFormulaNode& node, std::int32_t depth) {
        if (info.layout == BodyLayout::NodeBase) {
            NodeBase(node, depth);
            return;
        }
        const ArchiveClassInfo& part = *FindArchiveClass(info.bodyBase);
        in_.Introduce(part.id);
        in_.NewObjectId();
        Body(part, node, depth);
        switch (info.layout) {
            case BodyLayout::TextLeaf:
                static_cast<CEditStringFormulaNode&>(node).SetPlaceholder(in_.Flag());
                break;
            case BodyLayout::NumberType:
                Unit(static_cast<CNumberTypeFormulaNode&>(node));
                break;
            case BodyLayout::Result:
                Records(node);
                break;
            case BodyLayout::Picture:
                Picture(static_cast<CPictureFormulaNode&>(node));
                break;
            default:
                break;
        }
    }

    void NodeBase(CFormulaNode& node, std::int32_t depth) {
        const std::int32_t rows = in_.Count(kMinRowBytes);
        if (rows > node.GetRows().GetCount())
            Fail("more rows than the node's kind has");
        for (std::int32_t r = 0; r < rows; ++r) {
            NodeRow& row = *node.GetRows().GetAt(r);
            const std::int32_t children = in_.Count(kMinChildBytes);
            // A count that the rest of the body only bounds gets no more
            // room than a row usually takes.
            row.Reserve(std::min(children, kReservedChildren));
            for (std::int32_t i = 0; i < children; ++i) {
                std::unique_ptr<CFormulaNode> child = Pointer(depth + 1, node.GetSizeLevel());
                child->SetOwnEditable(in_.Flag());
                child->SetOwnDeletable(in_.Flag());
                const CFormulaNode& adopted = *child;
                row.Append(std::move(child));
                CheckNode(adopted);
            }
        }
        node.SetText(in_.Wide());
    }

    void Unit(CNumberTypeFormulaNode& node) {
        const std::int32_t type = in_.I32();
        node.SetUnitText(in_.Wide());
        switch (type) {
            case 0:
                break;
            case RESULT_TYPE_REAL:
                in_.Introduce(ArchiveClass::RealCoeffMeasure);
                node.SetUnit(CoeffMeasure<Real>{ReadReal(), ReadMeasure()});
                break;
            case RESULT_TYPE_INTEGER:
                in_.Introduce(ArchiveClass::IntegerCoeffMeasure);
                node.SetUnit(CoeffMeasure<Integer>{ReadInteger(), ReadMeasure()});
                break;
            case RESULT_TYPE_RATIONAL:
                in_.Introduce(ArchiveClass::RationalCoeffMeasure);
                node.SetUnit(CoeffMeasure<Rational>{ReadRational(), ReadMeasure()});
                break;
            case RESULT_TYPE_COMPLEX:
                in_.Introduce(ArchiveClass::ComplexCoeffMeasure);
                node.SetUnit(CoeffMeasure<Complex>{ReadComplex(), ReadMeasure()});
                break;
            default:
                Fail("a unit of no number type");
        }
    }

    Real ReadReal() {
        in_.Introduce(ArchiveClass::Real);
        return RealFromText(in_.Wide());
    }
    Integer ReadInteger() {
        in_.Introduce(ArchiveClass::Integer);
        Integer value;
        if (!value.SetFromDecimalText(in_.Wide()))
            Fail("a number text that is not one");
        return value;
    }
    Rational ReadRational() {
        in_.Introduce(ArchiveClass::Rational);
        Rational value;
        if (!value.SetFromText(in_.Wide()))
            Fail("a number text that is not one");
        return value;
    }
    Complex ReadComplex() {
        in_.Introduce(ArchiveClass::Complex);
        Real re = ReadReal();
        Real im = ReadReal();
        return Complex(std::move(re), std::move(im));
    }

    CompoundNumberMeasure ReadMeasure() {
        in_.Introduce(ArchiveClass::CompoundMeasure);
        in_.Introduce(ArchiveClass::MeasureVector);
        const std::uint32_t count = in_.U32();
        if (in_.U32() != 0)
            Fail("another item version");
        if (count > in_.Remaining() / kMinFactorBytes)
            Fail("a count beyond the data");
        CompoundNumberMeasure measure;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::u16string name = in_.Wide();
            const std::int32_t power = in_.I32();
            in_.Introduce(ArchiveClass::NumberMeasure);
            if (in_.Wide() != name || in_.I32() != power)
                Fail("a unit factor whose two copies differ");
            InRange(power, -kMaxUnitPower, kMaxUnitPower - 1);
            measure.InsertSorted(std::move(name), power);
        }
        return measure;
    }

    // Options the kind's constructor took from the settings stay where the
    // archive stores none; the reserved fields are skipped.
    void Records(CFormulaNode& node) {
        switch (node.GetType()) {
            case NODE_TYPE_REAL_NUMBER_TYPE:
                Fill(static_cast<CRealNumberTypeFormulaNode&>(node));
                break;
            case NODE_TYPE_INTEGER_NUMBER_TYPE:
                Fill(static_cast<CIntegerNumberTypeFormulaNode&>(node));
                break;
            case NODE_TYPE_RATIONAL_NUMBER_TYPE:
                Fill(static_cast<CRationalNumberTypeFormulaNode&>(node));
                break;
            case NODE_TYPE_COMPLEX_NUMBER_TYPE:
                Fill(static_cast<CComplexNumberTypeFormulaNode&>(node));
                break;
            default: {
                auto& automatic = static_cast<CAutoAdvanceFormulaNode&>(node);
                RealResultTypeParams real = automatic.GetRealParams();
                IntegerResultTypeParams integer = automatic.GetIntegerParams();
                RationalResultTypeParams rational = automatic.GetRationalParams();
                ComplexResultTypeParams complex = automatic.GetComplexParams();
                Read(real);
                Read(integer);
                Read(rational);
                Read(complex);
                automatic.SetRealParams(real);
                automatic.SetIntegerParams(integer);
                automatic.SetRationalParams(rational);
                automatic.SetComplexParams(complex);
            }
        }
    }

    template <typename Result>
    void Fill(Result& node) {
        auto params = node.GetParams();
        Read(params);
        node.SetParams(params);
    }

    std::int32_t Digits() { return InRange(in_.I32(), 0, Real::kMaxDisplayCount); }
    std::int32_t Angle() { return InRange(in_.I32(), 0, 2); }
    void Skip(int fields) {
        for (int i = 0; i < fields; ++i)
            in_.I32();
    }

    void Read(RealResultTypeParams& p) {
        in_.Introduce(ArchiveClass::RealParams);
        p.Precision = Digits();
        p.ExpCount = Digits();
        p.AngleMeasure = Angle();
        p.ShowMeasure = in_.I32();
        Skip(2);
    }
    void Read(IntegerResultTypeParams& p) {
        in_.Introduce(ArchiveClass::IntegerParams);
        p.Notation = InRange(in_.I32(), 0, 3);
        Skip(2);
    }
    void Read(RationalResultTypeParams& p) {
        in_.Introduce(ArchiveClass::RationalParams);
        p.FractionType = InRange(in_.I32(), 0, 1);
        Skip(2);
    }
    void Read(ComplexResultTypeParams& p) {
        in_.Introduce(ArchiveClass::ComplexParams);
        p.Precision = Digits();
        p.ExpCount = Digits();
        p.AngleMeasure = Angle();
        p.ShowMeasure = in_.I32();
        p.ComplexForm = InRange(in_.I32(), 0, 2);
        p.ResultsCount = InRange(in_.I32(), 1, 100);
        Skip(1);
    }

    // Any size a picture node holds, as long as the pixels are there.
    void Picture(CPictureFormulaNode& node) {
        const std::int32_t width = in_.I32();
        const std::int32_t height = in_.I32();
        if (width < 0 || height < 0)
            Fail("a picture of a negative size");
        if (in_.I32() != archive::kPixelFormatArgb)
            Fail("another pixel format");
        if (in_.I32() != std::int64_t{4} * width)
            Fail("a stride other than four bytes a pixel");
        const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
        if (pixels > in_.Remaining() / 4)
            Fail("pixels beyond the data");
        const std::span<const std::uint8_t> data = in_.Raw(static_cast<std::size_t>(pixels) * 4);
        ArgbImage image{width, height,
                        std::vector<std::uint32_t>(static_cast<std::size_t>(pixels))};
        for (std::size_t i = 0; i < pixels; ++i)
            image.pixels[i] = static_cast<std::uint32_t>(data[4 * i]) |
                              static_cast<std::uint32_t>(data[4 * i + 1]) << 8 |
                              static_cast<std::uint32_t>(data[4 * i + 2]) << 16 |
                              static_cast<std::uint32_t>(data[4 * i + 3]) << 24;
        node.SetImage(image);
    }

    ArchiveInput& in_;
    CFormulaTree& formula_;
    std::uint32_t formulaId_ = 0;
    std::int64_t nodesRead_ = 0;
    // Whether every node checked so far stood as its kind demands.
    bool nodesSound_ = true;
};

}  // namespace

void ReadFormula(ArchiveInput& in, CFormulaTree& formula) {
    FormulaReader(in, formula).Formula();
}

}  // namespace tq
