#pragma once
// The one formula of the small always-on-top window as a file: loaded at
// start-up from "SingleFormula.tqx" in the user's data folder (the first
// formula of any document file), a new empty formula when there is none,
// and saved at exit as a document of one formula, the file replaced in one
// step. The formula always has the single formula's key. Each operation
// takes the window lock and shows its message box after leaving it.

#include <filesystem>
#include <optional>
#include <string_view>

#include "formula/window/FormulaWindowState.h"
#include "platform/AtomicFile.h"

namespace tq {

class SingleFormulaDocument {
public:
    static constexpr std::u16string_view kFileName = u"SingleFormula.tqx";
    // The message box of a save that failed.
    static constexpr std::int32_t kSaveFailedText = 226;

    // The window must outlive the document.
    explicit SingleFormulaDocument(FormulaWindowState& window) : window_(window) {}
    SingleFormulaDocument(const SingleFormulaDocument&) = delete;
    SingleFormulaDocument& operator=(const SingleFormulaDocument&) = delete;

    // The data folder's "Tarquil/SingleFormula.tqx"; nothing without a home.
    static std::optional<std::filesystem::path> DefaultPath();

    // The first formula of the file in place of the window's; false, the
    // window as it was, when it does not read.
    bool Open(const std::filesystem::path& path);
    // One empty formula in place of the window's.
    void New();
    // Open, else New; true when the file was read.
    bool Load(const std::optional<std::filesystem::path>& path);
    // The formula as a document of one formula; the folder is made when
    // missing. A failure leaves the file as it was (message 226).
    bool Save(const std::filesystem::path& path);

    // For tests: failures injected into the file's replacement.
    void SetWriteFault(AtomicWriteFault fault) { writeFault_ = std::move(fault); }

private:
    // The formula in place of the window's, calculated, the caret at its
    // start.
    void Replace(std::unique_ptr<CFormulaTree> formula);

    FormulaWindowState& window_;
    AtomicWriteFault writeFault_;
    StringTableRef strings_;
};

}  // namespace tq
