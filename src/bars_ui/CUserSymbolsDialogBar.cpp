/*
 * Lets the user go from category to document to symbol, and hands the chosen symbol to the owner
 * through chosen_ and a posted message. Box positions index the catalogue and symbols_, so each
 * list is filled in the order of its source. Choosing a document may load it into the owner's
 * document before its symbols can be collected.
 */
#include "bars_ui/CUserSymbolsDialogBar.h"

#include <iterator>

#include "bars/SideBarOwner.h"
#include "bars_ui/BarTemplate.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"

namespace tq {

CUserSymbolsDialogBar::CUserSymbolsDialogBar(SideBarOwner& owner,
                                             std::vector<std::filesystem::path> folders,
                                             QWidget* parent)
    : QWidget(parent), owner_(owner), folders_(std::move(folders)) {
    LoadBarTemplate(kTemplate, *this);
    const auto box = [this](std::int32_t id, std::int32_t caption,
                            void (CUserSymbolsDialogBar::*chosen)()) {
        return SetUpChoiceBox(*this, owner_, id, strings_->GetString(caption), chosen);
    };
    categories_ = box(kCategoryBox, kCategoryCaption, &CUserSymbolsDialogBar::OnCategoryChosen);
    files_ = box(kFileBox, kFileCaption, &CUserSymbolsDialogBar::OnFileChosen);
    symbolBox_ = box(kSymbolBox, kSymbolCaption, &CUserSymbolsDialogBar::OnSymbolChosen);
    // Refresh fills the boxes through their pointers, so it must follow all three assignments.
    Refresh();
}

void CUserSymbolsDialogBar::Refresh() {
    catalogue_ = ScanUserSymbols(folders_);
    FillCategories();
}

void CUserSymbolsDialogBar::FillCategories() {
    categories_->ResetContent();
    files_->ResetContent();
    symbolBox_->ResetContent();
    // symbols_ is cleared along with its box, because a position in one is used as an index into
    // the other.
    symbols_.clear();
    for (const auto& entry : catalogue_)
        categories_->AddString(entry.first);
}

// The pointer leads into catalogue_ and is good only until Refresh replaces it.
const std::vector<UserSymbolFile>* CUserSymbolsDialogBar::ChosenCategory() {
    const auto* entry = ItemAt(catalogue_, categories_->Chosen());
    return entry ? &entry->second : nullptr;
}

void CUserSymbolsDialogBar::OnCategoryChosen() {
    owner_.FocusView();
    const std::vector<UserSymbolFile>* category = ChosenCategory();
    if (!category)
        return;
    std::vector<std::u16string> titles;
    for (const UserSymbolFile& file : *category)
        titles.push_back(file.title);
    files_->List(titles);
}

void CUserSymbolsDialogBar::OnFileChosen() {
    owner_.FocusView();
    // The old symbols go before anything can fail, so an unusable choice or a failed load leaves
    // an empty list, not another document's names.
    symbolBox_->ResetContent();
    symbols_.clear();
    keys_.clear();
    const std::vector<UserSymbolFile>* category = ChosenCategory();
    const int at = files_->Chosen();
    const UserSymbolFile* chosen = category ? ItemAt(*category, at) : nullptr;
    if (!chosen)
        return;
    const UserSymbolFile& file = *chosen;
    WindowDocument& document = owner_.GetBarDocument();
    // Keys already linked to the path mean the document is loaded, and it is not read again.
    keys_ = document.GetLinkedKeys(file.path);
    if (keys_.empty()) {
        // The reader opens regular files only, so a named pipe cannot block.
        if (!document.LoadIncludeFile(file.path))
            return;
        // The first lookup found nothing, so the keys are fetched again now that loading has
        // succeeded.
        keys_ = document.GetLinkedKeys(file.path);
    }
    symbols_ = CollectUserSymbols(owner_.GetBarWindow().GetEngine(), file.path, keys_);
    for (const UserSymbolItem& symbol : symbols_)
        symbolBox_->AddString(symbol.shown);
}

void CUserSymbolsDialogBar::OnSymbolChosen() {
    // The box lists the symbols in their order.
    const UserSymbolItem* symbol = ItemAt(symbols_, symbolBox_->Chosen());
    // An invalid position leaves chosen_ empty, and the message is still posted. The choice is
    // settled first so that the owner reads the new value.
    chosen_.reset();
    if (symbol)
        chosen_ = *symbol;
    owner_.FocusView();
    owner_.PostBarMessage(WM_INSERT_USER_SYMBOL);
}

}  // namespace tq
