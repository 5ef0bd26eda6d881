#pragma once
// The tasks bar: four caption combo boxes (category, sub-category, task,
// variant) over the tasks folders, read once when the bar is made. Choosing
// a task or a variant posts WM_OPEN_TASK to the owner, which opens the
// chosen task's chosen variant; a task without a default variant opens
// nothing until a variant is chosen. Every choice, and a list closed
// without one, gives the focus back to the owner's view.

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "bar_listing/TaskCatalogue.h"
#include "bars/SideBarOwner.h"
#include "bars_ui/BarComboBox.h"
#include "resources/CStringTable.h"

namespace tq {

class SideBarOwner;

class CTasksDialogBar final : public QWidget {
public:
    static constexpr std::int32_t kTemplate = 314;
    static constexpr std::int32_t kCategoryBox = 1154;
    static constexpr std::int32_t kSubCategoryBox = 1195;
    static constexpr std::int32_t kTaskBox = 1196;
    static constexpr std::int32_t kVariantBox = 1197;
    static constexpr std::int32_t kDefaultVariantText = 383;
    static constexpr std::int32_t kCategoryCaption = 521;
    static constexpr std::int32_t kSubCategoryCaption = 522;
    static constexpr std::int32_t kTaskCaption = 523;
    static constexpr std::int32_t kVariantCaption = 524;

    // Throws DialogTemplateError when template 314 is missing or lacks a box.
    CTasksDialogBar(SideBarOwner& owner, std::vector<std::filesystem::path> folders,
                    QWidget* parent = nullptr);

    const TaskCatalogue& GetCatalogue() const { return catalogue_; }
    // A copy of the task chosen last, its chosen variant the one to open.
    const TaskRecord& GetChosenTask() const { return chosen_; }

    BarComboBox& CategoryBox() { return *categories_; }
    BarComboBox& SubCategoryBox() { return *subCategories_; }
    BarComboBox& TaskBox() { return *tasks_; }
    BarComboBox& VariantBox() { return *variants_; }

private:
    void FillCategories();
    void OnCategoryChosen();
    void OnSubCategoryChosen();
    void OnTaskChosen();
    void OnVariantChosen();
    void FillVariants();
    // The chosen category's sub-categories; null while none is chosen.
    const std::vector<TaskSubCategory>* ChosenCategory();
    const TaskSubCategory* ChosenSubCategory();

    SideBarOwner& owner_;
    StringTableRef strings_;
    std::vector<std::filesystem::path> folders_;
    TaskCatalogue catalogue_;
    BarComboBox* categories_ = nullptr;
    BarComboBox* subCategories_ = nullptr;
    BarComboBox* tasks_ = nullptr;
    BarComboBox* variants_ = nullptr;
    TaskRecord chosen_;
};

}  // namespace tq
