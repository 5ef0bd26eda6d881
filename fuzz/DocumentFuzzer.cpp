// Arbitrary bytes read as a document and as the body of the program's own
// clipboard format. The reader refuses them with ArchiveError or gives
// formulas that passed the shape check; those are laid out on fake metrics
// and written, and what is written reads back and writes the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FormulaInvariants.h"
#include "RegisteredFormulas.h"
#include "formula/FormulaFakes.h"
#include "formula/document/ArchiveFormat.h"
#include "formula/document/DocumentArchive.h"
#include "formula/nodes/caret/CaretSnapshot.h"
#include "formula/tree/CFormulaTree.h"

namespace {

using namespace tq;

// What every input shares: options in a temporary folder, the program's
// texts and catalogue, and one window whose engine runs no worker.
struct Environment {
    test::FormulaServices services;
    test::FakeHost host{services, false};
};
Environment& Env() {
    static Environment environment;
    return environment;
}

// The formulas one reading makes, in the shared window.
class Formulas : public fuzz::RegisteredFormulas {
public:
    Formulas() : RegisteredFormulas(Env().host, 2, 1) {}
};

std::vector<const CFormulaTree*> LaidOut(const std::vector<std::unique_ptr<CFormulaTree>>& read) {
    std::vector<const CFormulaTree*> list;
    for (const auto& formula : read) {
        fuzz::CheckShape(*formula, "a formula read is sound");
        CaretSnapshot start;
        start.SetToFormulaStart(formula.get());
        formula->RelayoutToSnapshot(start, RelayoutReason::Layout);
        fuzz::CheckLinks(*formula);
        list.push_back(formula.get());
    }
    return list;
}

void AsDocument(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> written;
    {
        Formulas formulas;
        std::vector<std::unique_ptr<CFormulaTree>> read;
        try {
            read = ReadDocument(bytes, formulas.Factory());
        } catch (const ArchiveError&) {
            return;
        }
        written = WriteDocument(LaidOut(read));
    }
    Formulas again;
    std::vector<std::unique_ptr<CFormulaTree>> reread;
    try {
        reread = ReadDocument(written, again.Factory());
    } catch (const ArchiveError&) {
        fuzz::Require(false, "a written document reads");
    }
    std::vector<const CFormulaTree*> list;
    for (const auto& formula : reread)
        list.push_back(formula.get());
    fuzz::Require(WriteDocument(list) == written, "a document read back writes the same bytes");
}

void AsClipboardBody(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> written;
    {
        Formulas formulas;
        ClipboardFormulas read;
        try {
            read = ReadClipboardBody(bytes, formulas.Factory());
        } catch (const ArchiveError&) {
            return;
        }
        written = WriteClipboardBody(LaidOut(read.formulas), read.wholeCount == 0);
    }
    Formulas again;
    ClipboardFormulas reread;
    try {
        reread = ReadClipboardBody(written, again.Factory());
    } catch (const ArchiveError&) {
        fuzz::Require(false, "a written clipboard body reads");
    }
    std::vector<const CFormulaTree*> list;
    for (const auto& formula : reread.formulas)
        list.push_back(formula.get());
    fuzz::Require(WriteClipboardBody(list, reread.wholeCount == 0) == written,
                  "a clipboard body read back writes the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    AsDocument(bytes);
    AsClipboardBody(bytes);
    return 0;
}
