#pragma once
// The user-symbols bar: caption combo boxes of category, document and
// symbol over the values folders. Choosing a document loads it into the
// main formula window as an include file unless its last read's keys are
// still there, and lists the names its formulas define; choosing a name
// posts WM_INSERT_USER_SYMBOL to the owner, which inserts it at the caret.
// Every choice, and a list closed without one, gives the focus back to the
// owner's view. Refresh reads the folders again (after New and Open).

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "bar_listing/UserSymbolCatalogue.h"
#include "bars/SideBarOwner.h"
#include "bars/UserSymbols.h"
#include "bars_ui/BarComboBox.h"
#include "resources/CStringTable.h"

namespace tq {

class SideBarOwner;

class CUserSymbolsDialogBar final : public QWidget {
public:
    static constexpr std::int32_t kTemplate = 315;
    static constexpr std::int32_t kCategoryBox = 1154;
    static constexpr std::int32_t kFileBox = 1198;
    static constexpr std::int32_t kSymbolBox = 1196;
    static constexpr std::int32_t kCategoryCaption = 518;
    static constexpr std::int32_t kFileCaption = 519;
    static constexpr std::int32_t kSymbolCaption = 520;

    // Throws DialogTemplateError when template 315 is missing or lacks a box.
    CUserSymbolsDialogBar(SideBarOwner& owner, std::vector<std::filesystem::path> folders,
                          QWidget* parent = nullptr);

    // The folders read again; all three boxes emptied.
    void Refresh();

    const UserSymbolCatalogue& GetCatalogue() const { return catalogue_; }
    // The chosen document's keys, as they were when it was chosen.
    const std::vector<std::int32_t>& GetDocumentKeys() const { return keys_; }
    // The names listed in the symbol box, in its order.
    const std::vector<UserSymbolItem>& GetSymbols() const { return symbols_; }
    // The name chosen last; nothing when the last choice chose none.
    const std::optional<UserSymbolItem>& GetChosenSymbol() const { return chosen_; }

    BarComboBox& CategoryBox() { return *categories_; }
    BarComboBox& FileBox() { return *files_; }
    BarComboBox& SymbolBox() { return *symbolBox_; }

private:
    void FillCategories();
    void OnCategoryChosen();
    void OnFileChosen();
    void OnSymbolChosen();
    const std::vector<UserSymbolFile>* ChosenCategory();

    SideBarOwner& owner_;
    StringTableRef strings_;
    std::vector<std::filesystem::path> folders_;
    UserSymbolCatalogue catalogue_;
    BarComboBox* categories_ = nullptr;
    BarComboBox* files_ = nullptr;
    BarComboBox* symbolBox_ = nullptr;
    std::vector<std::int32_t> keys_;
    std::vector<UserSymbolItem> symbols_;
    std::optional<UserSymbolItem> chosen_;
};

}  // namespace tq
