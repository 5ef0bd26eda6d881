#pragma once
// The settings page of the structures' text forms: the catalogue's own
// entries of fifteen structures in a node-symbol list. Forms confirmed in
// the list's dialog are in force at once, also when the settings dialog is
// cancelled; OK hands each entry to the catalogue to parse again.

#include <array>

#include "catalogue/CNodeSymbols.h"
#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

class CSymbolsList;

class CAccordancePropertyPage : public CDialogPropertyPage {
public:
    // Marks where the list goes.
    static constexpr std::int32_t kListFrameId = 1179;
    // The node kinds listed, in their order.
    static constexpr std::array<std::int32_t, 15> kKinds{2,  3,  4,  5,  6, 12, 7, 39,
                                                         37, 38, 35, 13, 8, 36, 40};

    explicit CAccordancePropertyPage(std::int32_t templateId);
    ~CAccordancePropertyPage() override;

    void OnOK() override;
    // Null until the page is created.
    CSymbolsList* List() const { return list_; }

protected:
    void OnInitDialog() override;

private:
    NodeSymbolsRef catalogue_;
    CSymbolsList* list_ = nullptr;  // a child of the page
};

}  // namespace tq
