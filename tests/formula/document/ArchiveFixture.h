#pragma once
// Formulas of a fake window to save and read, and the expected bytes of an
// archive spelt field by field (little-endian), written independently of the
// archive's own writer.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/document/ArchiveFormat.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/kinds/CEditStringFormulaNode.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::test {

using ByteVector = std::vector<std::uint8_t>;

// Fields appended in order.
class Bytes {
public:
    Bytes& U8(std::initializer_list<std::uint8_t> values) {
        bytes_.insert(bytes_.end(), values);
        return *this;
    }
    Bytes& I16(std::int16_t value) {
        return U8({static_cast<std::uint8_t>(value & 0xFF),
                   static_cast<std::uint8_t>((value >> 8) & 0xFF)});
    }
    Bytes& I32(std::int64_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& Narrow(std::string_view text) {
        I32(static_cast<std::int64_t>(text.size()));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& Wide(std::u16string_view text) {
        I32(static_cast<std::int64_t>(text.size()));
        for (char16_t unit : text)
            U8({static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)});
        return *this;
    }
    // A class preamble: tracking flag, version 0.
    Bytes& Preamble(bool tracked) { return U8({static_cast<std::uint8_t>(tracked), 0}); }
    Bytes& Append(const ByteVector& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    // The pointer's construct data: back to the formula, then the level.
    Bytes& Construct(std::uint32_t formulaId, std::int32_t level = 0) {
        return I16(0).I32(formulaId).I32(level);
    }
    operator ByteVector() const { return bytes_; }
    const ByteVector& Get() const { return bytes_; }

private:
    ByteVector bytes_;
};

// 35 bytes: signature, library version 5, native sizes, byte-order probe.
inline ByteVector ArchiveHeader() {
    return Bytes().Narrow("serialization::archive").U8({5, 4, 4, 4, 8}).I32(1);
}
// 19 bytes after the header.
inline ByteVector DocumentFraming(std::int32_t count) {
    return Bytes().Narrow("TQXF").Narrow("1.0").I32(count);
}

inline std::string Hex(const ByteVector& bytes) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i % 16 == 0 ? "\n" : " ") << std::hex << std::setw(2) << std::setfill('0')
            << static_cast<int>(bytes[i]);
    return out.str();
}

// Where `part` first occurs in `whole`; npos when it does not.
inline std::size_t Find(const ByteVector& whole, const ByteVector& part) {
    for (std::size_t i = 0; i + part.size() <= whole.size(); ++i)
        if (std::equal(part.begin(), part.end(), whole.begin() + static_cast<std::ptrdiff_t>(i)))
            return i;
    return std::string::npos;
}

class ArchiveFixture : public ::testing::Test {
protected:
    std::unique_ptr<CFormulaTree> NewFormula() {
        auto formula = std::make_unique<CFormulaTree>(&host_, host_.nextKey++);
        return formula;
    }
    FormulaFactory Factory() {
        return [this] { return NewFormula(); };
    }

    // A formula whose main row holds editable texts (empty: a placeholder).
    std::unique_ptr<CFormulaTree> TextFormula(std::initializer_list<std::u16string_view> texts) {
        std::unique_ptr<CFormulaTree> formula = NewFormula();
        CFormulaNode* root = formula->CreateRoot(NODE_TYPE_ROOT);
        for (std::u16string_view text : texts)
            root->GetRows().GetAt(0)->Append(Text(*formula, root, text));
        return formula;
    }
    static std::unique_ptr<CFormulaNode> Text(CFormulaTree& formula, CFormulaNode* parent,
                                              std::u16string_view text) {
        std::unique_ptr<CFormulaNode> node = formula.CreateNode(parent, NODE_TYPE_EDIT_STRING, 0);
        node->SetText(text);
        return node;
    }
    // "2 =" with one result of the type; the result is returned.
    CNumberTypeFormulaNode* AddEquation(CFormulaTree& formula, std::int32_t resultType) {
        CFormulaNode* root = formula.GetRoot();
        std::unique_ptr<CFormulaNode> equation = formula.CreateNode(root, NODE_TYPE_EQUATION, 0);
        equation->GetRows().GetAt(0)->Append(Text(formula, equation.get(), u"2"));
        std::unique_ptr<CFormulaNode> list =
            formula.CreateNode(equation.get(), NODE_TYPE_RESULTS_UNIFICATION, 0);
        CNumberTypeFormulaNode* result =
            static_cast<CResultsUnificationFormulaNode&>(*list).AppendNumberNode(resultType);
        equation->GetRows().GetAt(1)->Append(std::move(list));
        root->GetRows().GetAt(0)->Append(std::move(equation));
        return result;
    }

    // A window saves formulas as it has laid them out: each is normalised
    // first, as a reader does before it hands a formula over.
    ByteVector Save(std::initializer_list<CFormulaTree*> formulas) {
        std::vector<const CFormulaTree*> list;
        for (CFormulaTree* formula : formulas) {
            EXPECT_TRUE(formula->CheckShapeAsLaidOut().IsSound());
            list.push_back(formula);
        }
        return WriteDocument(list);
    }
    // The formulas of a document, saved again.
    ByteVector Resave(const ByteVector& bytes) {
        std::vector<std::unique_ptr<CFormulaTree>> read = ReadDocument(bytes, Factory());
        std::vector<const CFormulaTree*> list;
        for (const auto& formula : read)
            list.push_back(formula.get());
        return WriteDocument(list);
    }
    // The code reading the bytes fails with; 0 when they read.
    std::int32_t ReadFailure(const ByteVector& bytes) {
        try {
            ReadDocument(bytes, Factory());
            return 0;
        } catch (const ArchiveError& error) {
            return error.Code();
        }
    }

    FormulaServices services_;
    FakeHost host_{services_, false};
};

}  // namespace tq::test
