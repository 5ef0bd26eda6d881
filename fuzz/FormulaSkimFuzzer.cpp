// The skim of a document's formulas (SkimFormula) against the reader, over
// every formula of a document: a formula the skim takes must read, leave the
// archive as the skim left it, and write the skim's fragment; a formula the
// skim throws on must be one the reader refuses.
//
// Input: a first byte choosing where the document comes from, the rest its
// source. 0: the rest is the document's bytes. 1: the rest crafts a formula
// (CraftedTree.h), written once as it stands and once more, where it passes
// the shape check, laid out. 2: the rest is a line of text, one byte per
// unit, converted, laid out and written.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CraftedTree.h"
#include "FormulaInvariants.h"
#include "FormulaSession.h"
#include "FuzzInput.h"
#include "RegisteredFormulas.h"
#include "SkimOracle.h"
#include "formula/FormulaFakes.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/NodeRow.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/tree/FormulaShape.h"

namespace {

using namespace tq;

// The formulas the reader makes, clear of the session's key.
class Formulas : public fuzz::RegisteredFormulas {
public:
    explicit Formulas(test::FakeHost& host) : RegisteredFormulas(host, 100, 2) {}
};

void Check(std::span<const std::uint8_t> document, test::FakeHost& host) {
    Formulas formulas(host);
    const fuzz::SkimTally tally = fuzz::CheckSkims(document, formulas.Factory());
    if (tally.contradiction)
        std::fprintf(stderr, "formula %d: %s\n", tally.formulas, tally.contradiction);
    fuzz::Require(tally.contradiction == nullptr, "the skim agrees with the reader");
}

std::vector<std::uint8_t> Written(const CFormulaTree& formula) {
    const CFormulaTree* list[] = {&formula};
    return WriteDocument(std::span<const CFormulaTree* const>(list));
}

bool Writable(const CFormulaTree& formula) {
    const CFormulaNode* root = formula.GetRoot();
    return root && root->GetType() == NODE_TYPE_ROOT && root->GetRows().GetCount() > 0 &&
           root->GetRows().GetAt(0)->GetCount() > 0;
}

void Crafted(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    fuzz::FormulaSession session;
    CFormulaTree& tree = session.Tree();
    fuzz::CraftedTreeReader(in, tree).Read();
    if (!tree.GetRoot())
        return;
    // As it stands, where its shape is sound, then normalised and laid out.
    if (!Writable(tree) || !CheckFormulaShape(tree.GetRoot(), &tree).IsSound())
        return;
    Check(Written(tree), session.Host());
    if (!tree.CheckShapeAsLaidOut().IsSound() || !Writable(tree))
        return;
    session.LayoutAtStart();
    Check(Written(tree), session.Host());
}

void Text(const std::uint8_t* data, std::size_t size) {
    std::u16string line(data, data + std::min<std::size_t>(size, 512));
    fuzz::FormulaSession session;
    CFormulaTree& tree = session.Tree();
    tree.CreateRoot(NODE_TYPE_ROOT);
    tree.BuildPatternGroups();
    if (tree.SetFromText(line) != 0 || !Writable(tree))
        return;
    // Converted, not yet normalised; then laid out as a window saves it.
    Check(Written(tree), session.Host());
    session.LayoutAtStart();
    if (Writable(tree))
        Check(Written(tree), session.Host());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    switch (data[0] % 3) {
        case 0: {
            // The session's window reads the formulas.
            fuzz::FormulaSession session;
            Check(std::span<const std::uint8_t>(data + 1, size - 1), session.Host());
            break;
        }
        case 1:
            Crafted(data + 1, size - 1);
            break;
        default:
            Text(data + 1, size - 1);
            break;
    }
    return 0;
}
