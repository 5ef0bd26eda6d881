// The writing half of FormulaArchive.h.

#include <cstdint>
#include <stdexcept>

#include "formula/document/ArchiveClasses.h"
#include "formula/document/ArchiveFormat.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/FormulaArchive.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"

namespace tq {

namespace {

// Walks a formula from its root and writes it field by field. Pointer writes a node's class and
// ids, Body its class layers, and NodeBase the rows, which lead back to Pointer for the children.
// Object ids are drawn as the walk goes, so the order of these calls is part of the saved form.
class FormulaWriter {
public:
    explicit FormulaWriter(ArchiveOutput& out) : out_(out) {}

    // The formula takes its object id before the root is written, because nodes with construct
    // data refer back to it. A missing root throws after the class and id have gone out, so the
    // output then holds a partly written formula.
    void Formula(const CFormulaTree& formula) {
        out_.Introduce(ArchiveClass::FormulaTree);
        formulaId_ = out_.NewObjectId();
        const CFormulaNode* root = formula.GetRoot();
        if (!root)
            throw std::logic_error("a formula without a root is not written");
        Pointer(*root);
    }

private:
    // The construct data, written for some classes, names the formula by reference and carries the
    // size level; it stands ahead of the body. A kind missing from the class table throws before
    // anything of this node is written.
    void Pointer(const CFormulaNode& node) {
        const ArchiveClassInfo* info = ArchiveClassOfNode(node.GetType());
        if (!info)
            throw std::logic_error("a node kind the archive does not know");
        out_.I16(static_cast<std::int16_t>(info->id));
        out_.Introduce(info->id);
        out_.NewObjectId();
        if (info->constructData) {
            out_.I16(static_cast<std::int16_t>(ArchiveClass::FormulaTree));
            out_.ObjectRef(formulaId_);
            out_.I32(node.GetSizeLevel());
        }
        Body(*info, node);
    }

    // Calls itself with the class named by bodyBase until it meets the NodeBase layout, then
    // writes the outer classes' fields on the way back. A class two steps above the node base
    // gives two introduced parts, the rows and text, the middle class's fields, then its own. The
    // table's chain must reach NodeBase, and a layout must fit the node's real type, as the casts
    // are unchecked.
    void Body(const ArchiveClassInfo& info, const CFormulaNode& node) {
        if (info.layout == BodyLayout::NodeBase) {
            NodeBase(node);
            return;
        }
        const ArchiveClassInfo& part = *FindArchiveClass(info.bodyBase);
        out_.Introduce(part.id);
        out_.NewObjectId();
        Body(part, node);
        switch (info.layout) {
            case BodyLayout::TextLeaf:
                out_.Flag(node.IsEmptyPlaceholder());
                break;
            case BodyLayout::NumberType:
                Unit(static_cast<const CNumberTypeFormulaNode&>(node));
                break;
            case BodyLayout::Result:
                Records(node);
                break;
            case BodyLayout::Picture:
                Picture(static_cast<const CPictureFormulaNode&>(node));
                break;
            default:
                break;
        }
    }

    // One row of two leaves gives 1, 2, the first child, its two flags, the second child, its two
    // flags, and the text last. The parent writes the flags beside the child, so the root's own
    // flags are not written.
    void NodeBase(const CFormulaNode& node) {
        out_.I32(node.GetRows().GetCount());
        for (const auto& row : node.GetRows()) {
            out_.I32(row->GetCount());
            for (std::int32_t i = 0; i < row->GetCount(); ++i) {
                const CFormulaNode& child = *row->GetAt(i);
                Pointer(child);
                out_.Flag(child.IsEditable());
                out_.Flag(child.IsDeletable());
            }
        }
        out_.Wide(node.GetText());
    }

    // The unit type tells which measure follows, and the getter for that type must give one, as it
    // is dereferenced. For other types the entry ends after the text.
    void Unit(const CNumberTypeFormulaNode& node) {
        out_.I32(node.GetUnitType());
        out_.Wide(*node.GetUnitText());
        switch (node.GetUnitType()) {
            case RESULT_TYPE_REAL:
                Coeff(ArchiveClass::RealCoeffMeasure, *node.GetRealUnit());
                break;
            case RESULT_TYPE_INTEGER:
                Coeff(ArchiveClass::IntegerCoeffMeasure, *node.GetIntegerUnit());
                break;
            case RESULT_TYPE_RATIONAL:
                Coeff(ArchiveClass::RationalCoeffMeasure, *node.GetRationalUnit());
                break;
            case RESULT_TYPE_COMPLEX:
                Coeff(ArchiveClass::ComplexCoeffMeasure, *node.GetComplexUnit());
                break;
            default:
                break;
        }
    }

    template <typename Number>
    void Coeff(ArchiveClass id, const CoeffMeasure<Number>& unit) {
        out_.Introduce(id);
        Value(unit.coefficient);
        Value(unit.measure);
    }

    void Value(const Real& x) {
        out_.Introduce(ArchiveClass::Real);
        out_.Wide(x.ToText());
    }
    void Value(const Integer& x) {
        out_.Introduce(ArchiveClass::Integer);
        out_.Wide(x.ToDecimalText());
    }
    void Value(const Rational& x) {
        out_.Introduce(ArchiveClass::Rational);
        out_.Wide(x.ToText());
    }
    void Value(const Complex& z) {
        out_.Introduce(ArchiveClass::Complex);
        Value(z.RealPart());
        Value(z.ImagPart());
    }
    // Each factor twice: as the construct data of the vector's element, then
    // as the element itself.
    void Value(const CompoundNumberMeasure& measure) {
        // A measure of two factors gives 2, 0 and then four name-and-power pairs. An empty one
        // gives 0, 0 and does not introduce the factor class.
        out_.Introduce(ArchiveClass::CompoundMeasure);
        out_.Introduce(ArchiveClass::MeasureVector);
        out_.U32(static_cast<std::uint32_t>(measure.GetCount()));
        out_.U32(0);
        for (const NumberMeasure& factor : measure) {
            out_.Wide(factor.name);
            out_.I32(factor.power);
            out_.Introduce(ArchiveClass::NumberMeasure);
            out_.Wide(factor.name);
            out_.I32(factor.power);
        }
    }

    void Records(const CFormulaNode& node) {
        switch (node.GetType()) {
            case NODE_TYPE_REAL_NUMBER_TYPE:
                Value(static_cast<const CRealNumberTypeFormulaNode&>(node).GetParams());
                break;
            case NODE_TYPE_INTEGER_NUMBER_TYPE:
                Value(static_cast<const CIntegerNumberTypeFormulaNode&>(node).GetParams());
                break;
            case NODE_TYPE_RATIONAL_NUMBER_TYPE:
                Value(static_cast<const CRationalNumberTypeFormulaNode&>(node).GetParams());
                break;
            case NODE_TYPE_COMPLEX_NUMBER_TYPE:
                Value(static_cast<const CComplexNumberTypeFormulaNode&>(node).GetParams());
                break;
            // A kind with the Result layout outside the four above is taken to be automatic and
            // writes the settings of all four number types in this order. A new such kind needs
            // its own case unless it derives from CAutoAdvanceFormulaNode.
            default: {
                const auto& automatic = static_cast<const CAutoAdvanceFormulaNode&>(node);
                Value(automatic.GetRealParams());
                Value(automatic.GetIntegerParams());
                Value(automatic.GetRationalParams());
                Value(automatic.GetComplexParams());
            }
        }
    }

    // The list in braces sets the order in the archive, whatever the order in the struct. Spare
    // fields go out with the values they hold.
    void Value(const RealResultTypeParams& p) {
        out_.Introduce(ArchiveClass::RealParams);
        for (std::int32_t field :
             {p.Precision, p.ExpCount, p.AngleMeasure, p.ShowMeasure, p.Spare1, p.Spare2})
            out_.I32(field);
    }
    void Value(const IntegerResultTypeParams& p) {
        out_.Introduce(ArchiveClass::IntegerParams);
        for (std::int32_t field : {p.Notation, p.Spare1, p.Spare2})
            out_.I32(field);
    }
    void Value(const RationalResultTypeParams& p) {
        out_.Introduce(ArchiveClass::RationalParams);
        for (std::int32_t field : {p.FractionType, p.Spare1, p.Spare2})
            out_.I32(field);
    }
    void Value(const ComplexResultTypeParams& p) {
        out_.Introduce(ArchiveClass::ComplexParams);
        for (std::int32_t field : {p.Precision, p.ExpCount, p.AngleMeasure, p.ShowMeasure,
                                   p.ComplexForm, p.ResultsCount, p.Spare1})
            out_.I32(field);
    }

    // Rows from the top, each pixel's 0xAARRGGBB in little-endian order:
    // blue, green, red, alpha.
    void Picture(const CPictureFormulaNode& node) {
        // Without an image the width, height and row length are 0 and no pixels follow, but the
        // format is still written. An image 3 wide and 2 high gives 3, 2, the format, 12 bytes to
        // a row and six pixels.
        const ArgbImage* image = node.GetImage();
        const std::int32_t width = image ? image->width : 0;
        out_.I32(width);
        out_.I32(image ? image->height : 0);
        out_.I32(archive::kPixelFormatArgb);
        out_.U32(4u * static_cast<std::uint32_t>(width));
        if (image)
            for (std::uint32_t pixel : image->pixels)
                out_.U32(pixel);
    }

    ArchiveOutput& out_;
    std::uint32_t formulaId_ = 0;
};

}  // namespace

// Uses a fresh writer per formula, so nodes cannot refer to the id of a formula written earlier.
void WriteFormula(ArchiveOutput& out, const CFormulaTree& formula) {
    FormulaWriter(out).Formula(formula);
}

}  // namespace tq
