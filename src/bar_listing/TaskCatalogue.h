#pragma once
// The tasks the tasks bar offers: category folders holding sub-category
// folders holding task documents, one document per variant of a task
// ("Motion.tqx" the default variant of Motion, "Motion.fast.tqx" its
// variant "fast"). No Qt; the bar shows it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tq {

// The document extension of task files, in any case.
inline constexpr char16_t kTaskExtension[] = u".tqx";

// One task of a sub-category.
struct TaskRecord {
    // The full path of each variant's file, parallel to the captions.
    std::vector<std::u16string> variantPaths;
    std::u16string name;
    std::vector<std::u16string> variantCaptions;
    // The variant to open; -1 none.
    std::int32_t chosenVariant = -1;
};

struct TaskSubCategory {
    std::u16string name;
    std::vector<TaskRecord> tasks;
};

// Category name to its sub-categories, each holding at least one task.
using TaskCatalogue = std::map<std::u16string, std::vector<TaskSubCategory>>;

// The catalogue of the tasks folders, merged: a file of an earlier folder
// takes the place of a file of the same place in a later one. Entries are
// taken in the code-unit order of their names; `defaultCaption` names the
// variant of a file whose title has no full stop.
TaskCatalogue ScanTasks(const std::vector<std::filesystem::path>& folders,
                        const std::u16string& defaultCaption);

}  // namespace tq
