/*
 * Lists the catalogue's entries for a fixed row of node kinds and, on OK, walks the same list to
 * hand each one to UpdateForms.
 */
#include "settings_dialog/CAccordancePropertyPage.h"

#include <QFrame>
#include <QVBoxLayout>
#include <memory>

#include "settings_dialog/CSymbolsList.h"

namespace tq {

CAccordancePropertyPage::CAccordancePropertyPage(std::int32_t templateId)
    : CDialogPropertyPage(templateId) {}

CAccordancePropertyPage::~CAccordancePropertyPage() = default;

void CAccordancePropertyPage::OnInitDialog() {
    UpdateData(false);
    auto& frame = GetControl<QFrame>(kListFrameId);
    // The list fills the frame and follows its size.
    auto* layout = std::make_unique<QVBoxLayout>(&frame).release();
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = std::make_unique<CSymbolsList>(frame, frame.rect()).release();
    layout->addWidget(list_);
    // A kind for which FindByKind gives null gets no row, so a row's number need not match its
    // place in kKinds.
    for (const std::int32_t kind : kKinds) {
        if (NodeSymbol* entry = catalogue_->FindByKind(kind))
            list_->AddItem(entry);
    }
}

void CAccordancePropertyPage::OnOK() {
    // A page that was not created has no list and changes nothing.
    if (!list_)
        return;
    for (int i = 0; i < list_->GetItemCount(); ++i)
        catalogue_->UpdateForms(*list_->GetItem(i));
}

}  // namespace tq
