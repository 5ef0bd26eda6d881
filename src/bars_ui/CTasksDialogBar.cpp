/*
 * Links four combo boxes into a chain over a task catalogue that is scanned once in the
 * constructor. Each handler turns a box's chosen position back into a catalogue entry and fills
 * the next box from it. The lists must therefore keep the catalogue's order. Choosing a task
 * copies its record into chosen_, and the owner is then told by a posted message to act on that
 * copy.
 */
#include "bars_ui/CTasksDialogBar.h"

#include <iterator>

#include "bars/SideBarOwner.h"
#include "bars_ui/BarTemplate.h"

namespace tq {

CTasksDialogBar::CTasksDialogBar(SideBarOwner& owner, std::vector<std::filesystem::path> folders,
                                 QWidget* parent)
    : QWidget(parent), owner_(owner), folders_(std::move(folders)) {
    // The template comes first because the boxes set up below are looked up among its controls.
    LoadBarTemplate(kTemplate, *this);
    const auto box = [this](std::int32_t id, std::int32_t caption,
                            void (CTasksDialogBar::*chosen)()) {
        return SetUpChoiceBox(*this, owner_, id, strings_->GetString(caption), chosen);
    };
    categories_ = box(kCategoryBox, kCategoryCaption, &CTasksDialogBar::OnCategoryChosen);
    subCategories_ =
        box(kSubCategoryBox, kSubCategoryCaption, &CTasksDialogBar::OnSubCategoryChosen);
    tasks_ = box(kTaskBox, kTaskCaption, &CTasksDialogBar::OnTaskChosen);
    variants_ = box(kVariantBox, kVariantCaption, &CTasksDialogBar::OnVariantChosen);

    // The scan gets the same default text that FillVariants later compares captions with, so both
    // must use one string.
    catalogue_ = ScanTasks(folders_, strings_->GetString(kDefaultVariantText));
    FillCategories();
}

void CTasksDialogBar::FillCategories() {
    categories_->ResetContent();
    for (const auto& entry : catalogue_)
        categories_->AddString(entry.first);
}

// The pointer leads into catalogue_, which is not changed after construction.
const std::vector<TaskSubCategory>* CTasksDialogBar::ChosenCategory() {
    const auto* entry = ItemAt(catalogue_, categories_->Chosen());
    return entry ? &entry->second : nullptr;
}

const TaskSubCategory* CTasksDialogBar::ChosenSubCategory() {
    const std::vector<TaskSubCategory>* category = ChosenCategory();
    const int at = subCategories_->Chosen();
    return category ? ItemAt(*category, at) : nullptr;
}

void CTasksDialogBar::OnCategoryChosen() {
    // Focus goes back before the check, so it also happens when nothing was chosen.
    owner_.FocusView();
    const std::vector<TaskSubCategory>* category = ChosenCategory();
    if (!category)
        return;
    std::vector<std::u16string> names;
    for (const TaskSubCategory& sub : *category)
        names.push_back(sub.name);
    subCategories_->List(names);
    // The tasks and variants listed belong to the previous category, so both boxes are emptied;
    // chosen_ stays until another task is picked.
    tasks_->ResetContent();
    variants_->ResetContent();
}

void CTasksDialogBar::OnSubCategoryChosen() {
    owner_.FocusView();
    const TaskSubCategory* sub = ChosenSubCategory();
    if (!sub)
        return;
    std::vector<std::u16string> names;
    for (const TaskRecord& task : sub->tasks)
        names.push_back(task.name);
    tasks_->List(names);
}

void CTasksDialogBar::OnTaskChosen() {
    owner_.FocusView();
    const TaskSubCategory* sub = ChosenSubCategory();
    const int at = tasks_->Chosen();
    const TaskRecord* task = sub ? ItemAt(sub->tasks, at) : nullptr;
    if (!task)
        return;
    chosen_ = *task;
    // No variant is selected until FillVariants finds the default one. Both steps come before the
    // message, so that the owner finds the record complete.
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
    // The first caption equal to the default text wins. Before a selection the box's own caption
    // is item 0, so variant 2 is item 3, while chosenVariant stays 2. Without a match it remains
    // -1.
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
    // The position is checked against the paths: with three of them, 2 is kept and 3 becomes -1.
    // The message is posted in either case.
    chosen_.chosenVariant = at >= 0 && at < static_cast<int>(chosen_.variantPaths.size()) ? at : -1;
    owner_.FocusView();
    owner_.PostBarMessage(WM_OPEN_TASK);
}

}  // namespace tq
