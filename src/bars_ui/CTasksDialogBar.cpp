#include "bars_ui/CTasksDialogBar.h"

#include <iterator>

#include "bars/SideBarOwner.h"
#include "bars_ui/BarTemplate.h"

namespace tq {

CTasksDialogBar::CTasksDialogBar(SideBarOwner& owner, std::vector<std::filesystem::path> folders,
                                 QWidget* parent)
    : QWidget(parent), owner_(owner), folders_(std::move(folders)) {
    LoadBarTemplate(kTemplate, *this);
    categories_ = &FindBarBox(*this, kTemplate, kCategoryBox);
    subCategories_ = &FindBarBox(*this, kTemplate, kSubCategoryBox);
    tasks_ = &FindBarBox(*this, kTemplate, kTaskBox);
    variants_ = &FindBarBox(*this, kTemplate, kVariantBox);
    const std::pair<BarComboBox*, std::int32_t> captions[] = {
        {categories_, kCategoryCaption},
        {subCategories_, kSubCategoryCaption},
        {tasks_, kTaskCaption},
        {variants_, kVariantCaption},
    };
    for (const auto& [box, caption] : captions) {
        box->SetCaption(strings_->GetString(caption));
        box->ResetContent();
        box->SetClosedHandler([this] { owner_.FocusView(); });
    }
    categories_->SetChosenHandler([this] { OnCategoryChosen(); });
    subCategories_->SetChosenHandler([this] { OnSubCategoryChosen(); });
    tasks_->SetChosenHandler([this] { OnTaskChosen(); });
    variants_->SetChosenHandler([this] { OnVariantChosen(); });

    catalogue_ = ScanTasks(folders_, strings_->GetString(kDefaultVariantText));
    FillCategories();
}

void CTasksDialogBar::FillCategories() {
    categories_->ResetContent();
    for (const auto& entry : catalogue_)
        categories_->AddString(entry.first);
}

const std::vector<TaskSubCategory>* CTasksDialogBar::ChosenCategory() {
    const int at = categories_->Chosen();
    if (at < 0 || at >= static_cast<int>(catalogue_.size()))
        return nullptr;
    return &std::next(catalogue_.begin(), at)->second;
}

const TaskSubCategory* CTasksDialogBar::ChosenSubCategory() {
    const std::vector<TaskSubCategory>* category = ChosenCategory();
    const int at = subCategories_->Chosen();
    if (!category || at < 0 || at >= static_cast<int>(category->size()))
        return nullptr;
    return &(*category)[static_cast<std::size_t>(at)];
}

void CTasksDialogBar::OnCategoryChosen() {
    owner_.FocusView();
    const std::vector<TaskSubCategory>* category = ChosenCategory();
    if (!category)
        return;
    subCategories_->ResetContent();
    tasks_->ResetContent();
    variants_->ResetContent();
    std::vector<std::u16string> names;
    for (const TaskSubCategory& sub : *category) {
        subCategories_->AddString(sub.name);
        names.push_back(sub.name);
    }
    subCategories_->FitDropDownWidth(names);
}

void CTasksDialogBar::OnSubCategoryChosen() {
    owner_.FocusView();
    const TaskSubCategory* sub = ChosenSubCategory();
    if (!sub)
        return;
    tasks_->ResetContent();
    std::vector<std::u16string> names;
    for (const TaskRecord& task : sub->tasks) {
        tasks_->AddString(task.name);
        names.push_back(task.name);
    }
    tasks_->FitDropDownWidth(names);
}

void CTasksDialogBar::OnTaskChosen() {
    owner_.FocusView();
    const TaskSubCategory* sub = ChosenSubCategory();
    const int at = tasks_->Chosen();
    if (!sub || at < 0 || at >= static_cast<int>(sub->tasks.size()))
        return;
    chosen_ = sub->tasks[static_cast<std::size_t>(at)];
    chosen_.chosenVariant = -1;
    FillVariants();
    owner_.PostBarMessage(WM_OPEN_TASK);
}

void CTasksDialogBar::FillVariants() {
    variants_->ResetContent();
    for (const std::u16string& caption : chosen_.variantCaptions)
        variants_->AddString(caption);
    const std::u16string fallback = strings_->GetString(kDefaultVariantText);
    const auto& captions = chosen_.variantCaptions;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        if (captions[i] == fallback) {
            // The caption's item leaves the list as the variant is selected.
            variants_->SetCurSel(static_cast<int>(i) + 1);
            chosen_.chosenVariant = static_cast<std::int32_t>(i);
            return;
        }
    }
}

void CTasksDialogBar::OnVariantChosen() {
    const int at = variants_->Chosen();
    chosen_.chosenVariant = at >= 0 && at < static_cast<int>(chosen_.variantPaths.size()) ? at : -1;
    owner_.FocusView();
    owner_.PostBarMessage(WM_OPEN_TASK);
}

}  // namespace tq
