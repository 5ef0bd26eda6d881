// Writes the seeds of the document fuzz target: documents and clipboard
// bodies holding every node kind, a result of each type with a unit of each
// number type, pictures, several formulas, and each sound formula the
// crafted-tree seeds make. Built in the fuzz build; run by hand:
//   cmake --build build-fuzz --target document_seeds
// Arguments: the crafted-tree seed folder, the folder to write.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CraftedTree.h"
#include "formula/FormulaFakes.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/kinds/CEquationFormulaNodes.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "formula/nodes/results/CNumberTypeFormulaNodes.h"
#include "formula/tree/CFormulaTree.h"

namespace {

using namespace tq;

// Hands out empty formulas that share one fake host. The order of the members matters: host is
// built from services, so services must stay above it. The trees are given the host's address, so
// an Environment has to be declared before whatever holds its formulas, as main does.
struct Environment {
    test::FormulaServices services;
    test::FakeHost host{services, false};
    // Raised after each formula, so no two trees of one run share a key: 2, 3, 4 and so on. A
    // formula that is later dropped has still used its key.
    std::int32_t nextKey = 2;

    std::unique_ptr<CFormulaTree> Formula() {
        return std::make_unique<CFormulaTree>(&host, nextKey++);
    }
};

// The node is made with its parent but is not yet in one of its rows; the caller owns it until it
// appends it.
std::unique_ptr<CFormulaNode> Text(CFormulaTree& formula, CFormulaNode* parent,
                                   std::u16string_view text) {
    std::unique_ptr<CFormulaNode> node = formula.CreateNode(parent, NODE_TYPE_EDIT_STRING, 0);
    node->SetText(text);
    return node;
}

// "2 =" with results of every type, the fixed ones with units.
std::unique_ptr<CFormulaTree> Results(Environment& env) {
    auto formula = env.Formula();
    CFormulaNode* root = formula->CreateRoot(NODE_TYPE_ROOT);
    auto equation = formula->CreateNode(root, NODE_TYPE_EQUATION, 0);
    // Row 0 of the equation takes the left side, the text 2; row 1 takes the list of results once
    // that is filled.
    equation->GetRows().GetAt(0)->Append(Text(*formula, equation.get(), u"2"));
    auto list = formula->CreateNode(equation.get(), NODE_TYPE_RESULTS_UNIFICATION, 0);
    // The cast relies on the node type asked for in the line above. Moving `list` later moves only
    // the pointer, so this reference stays good until then and after.
    auto& results = static_cast<CResultsUnificationFormulaNode&>(*list);
    CompoundNumberMeasure measure(u"s", -1);
    measure.InsertSorted(u"m", 2);
    results.AppendNumberNode(RESULT_TYPE_REAL)
        ->SetUnit(CoeffMeasure<Real>{Real(53, -2.5), measure});
    results.AppendNumberNode(RESULT_TYPE_INTEGER)
        ->SetUnit(CoeffMeasure<Integer>{Integer(1000), CompoundNumberMeasure(u"g", 1)});
    Rational third;
    // A rational that cannot be read from its text is left out, and the formula then has one
    // result fewer.
    if (third.SetFromText(u"1/3"))
        results.AppendNumberNode(RESULT_TYPE_RATIONAL)
            ->SetUnit(CoeffMeasure<Rational>{third, CompoundNumberMeasure(u"h", 1)});
    // The empty braces give the complex result a measure without units.
    results.AppendNumberNode(RESULT_TYPE_COMPLEX)
        ->SetUnit(CoeffMeasure<Complex>{Complex(Real(24, 1), Real(24, -1)), {}});
    results.AppendNumberNode(RESULT_TYPE_AUTO);
    equation->GetRows().GetAt(1)->Append(std::move(list));
    // Comes last because the steps above still use `equation` as the parent of new nodes; after
    // the move the local pointer is null.
    root->GetRows().GetAt(0)->Append(std::move(equation));
    return formula;
}

std::unique_ptr<CFormulaTree> Picture(Environment& env) {
    auto formula = env.Formula();
    CFormulaNode* root = formula->CreateRoot(NODE_TYPE_ROOT);
    root->GetRows().GetAt(0)->Append(Text(*formula, root, u"a"));
    auto picture = formula->CreateNode(root, NODE_TYPE_PICTURE, 0);
    // Four pixels with different top bytes, the alpha: half transparent (0x80), opaque, fully
    // transparent and opaque again.
    static_cast<CPictureFormulaNode&>(*picture).SetImage(
        ArgbImage{2, 2, {0x80112233, 0xFF445566, 0x00000000, 0xFFFFFFFF}});
    root->GetRows().GetAt(0)->Append(std::move(picture));
    return formula;
}

void Save(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen_document_seeds <crafted-tree seeds> <output folder>\n");
        return 2;
    }
    Environment env;
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    formulas.push_back(Results(env));
    formulas.push_back(Picture(env));
    // The order in which a folder is listed is unspecified, so the numbers in the output names and
    // the order of the formulas in the combined seeds may change between systems.
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> seed{std::istreambuf_iterator<char>(in),
                                             std::istreambuf_iterator<char>()};
        auto formula = env.Formula();
        fuzz::Input input(seed.data(), seed.size());
        fuzz::CraftedTreeReader(input, *formula).Read();
        // The root is tested first because the bytes may build no root at all; only then is the
        // shape checked. Unsound trees are dropped here.
        if (formula->GetRoot() && formula->CheckShapeAsLaidOut().IsSound())
            formulas.push_back(std::move(formula));
    }

    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::set<std::vector<std::uint8_t>> written;
    int index = 0;
    // Both kinds share one counter and one set of bodies. The number goes up only when bytes are
    // new: two different bodies become document-0 and clipboard-1, while a repeat writes nothing
    // and uses no number.
    const auto write = [&](const char* kind, const std::vector<std::uint8_t>& bytes) {
        if (written.insert(bytes).second)
            Save(out / (std::string(kind) + "-" + std::to_string(index++)), bytes);
    };
    std::vector<const CFormulaTree*> all;
    for (auto& formula : formulas) {
        // Crafted trees have passed this check already; here it also covers the two formulas built
        // by hand.
        if (!formula->CheckShapeAsLaidOut().IsSound())
            continue;
        const std::vector<const CFormulaTree*> one{formula.get()};
        write("document", WriteDocument(one));
        write("clipboard", WriteClipboardBody(one, true));
        all.push_back(formula.get());
    }
    // After the seeds of one formula come two that hold all the sound ones. The clipboard flag is
    // false here and true above, so both values occur.
    write("document", WriteDocument(all));
    write("clipboard", WriteClipboardBody(all, false));
    std::printf("%d seeds\n", index);
    return 0;
}
