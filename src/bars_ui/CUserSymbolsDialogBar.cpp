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
    categories_ = &FindBarBox(*this, kTemplate, kCategoryBox);
    files_ = &FindBarBox(*this, kTemplate, kFileBox);
    symbolBox_ = &FindBarBox(*this, kTemplate, kSymbolBox);
    const std::pair<BarComboBox*, std::int32_t> captions[] = {
        {categories_, kCategoryCaption},
        {files_, kFileCaption},
        {symbolBox_, kSymbolCaption},
    };
    for (const auto& [box, caption] : captions) {
        box->SetCaption(strings_->GetString(caption));
        box->SetClosedHandler([this] { owner_.FocusView(); });
    }
    categories_->SetChosenHandler([this] { OnCategoryChosen(); });
    files_->SetChosenHandler([this] { OnFileChosen(); });
    symbolBox_->SetChosenHandler([this] { OnSymbolChosen(); });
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
    symbols_.clear();
    for (const auto& entry : catalogue_)
        categories_->AddString(entry.first);
}

const std::vector<UserSymbolFile>* CUserSymbolsDialogBar::ChosenCategory() {
    const int at = categories_->Chosen();
    if (at < 0 || at >= static_cast<int>(catalogue_.size()))
        return nullptr;
    return &std::next(catalogue_.begin(), at)->second;
}

void CUserSymbolsDialogBar::OnCategoryChosen() {
    owner_.FocusView();
    const std::vector<UserSymbolFile>* category = ChosenCategory();
    if (!category)
        return;
    files_->ResetContent();
    std::vector<std::u16string> titles;
    for (const UserSymbolFile& file : *category) {
        files_->AddString(file.title);
        titles.push_back(file.title);
    }
    files_->FitDropDownWidth(titles);
}

void CUserSymbolsDialogBar::OnFileChosen() {
    owner_.FocusView();
    symbolBox_->ResetContent();
    symbols_.clear();
    keys_.clear();
    const std::vector<UserSymbolFile>* category = ChosenCategory();
    const int at = files_->Chosen();
    if (!category || at < 0 || at >= static_cast<int>(category->size()))
        return;
    const UserSymbolFile& file = (*category)[static_cast<std::size_t>(at)];
    WindowDocument& document = owner_.GetBarDocument();
    keys_ = document.GetLinkedKeys(file.path);
    if (keys_.empty()) {
        // The reader opens regular files only, so a named pipe cannot block.
        if (!document.LoadIncludeFile(file.path))
            return;
        keys_ = document.GetLinkedKeys(file.path);
    }
    symbols_ = CollectUserSymbols(owner_.GetBarWindow().GetEngine(), file.path, keys_);
    for (const UserSymbolItem& symbol : symbols_)
        symbolBox_->AddString(symbol.shown);
}

void CUserSymbolsDialogBar::OnSymbolChosen() {
    // The box lists the symbols in their order.
    const int at = symbolBox_->Chosen();
    chosen_.reset();
    if (at >= 0 && at < static_cast<int>(symbols_.size()))
        chosen_ = symbols_[static_cast<std::size_t>(at)];
    owner_.FocusView();
    owner_.PostBarMessage(WM_INSERT_USER_SYMBOL);
}

}  // namespace tq
