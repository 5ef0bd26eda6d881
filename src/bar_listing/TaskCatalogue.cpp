/*
 * Builds the catalogue by walking two levels of merged folders, category and then sub-category,
 * and sorting the matching files of each sub-category into tasks. ScanTasks strips the extension
 * and hands the remaining title to AddVariant, which splits it into a task name and a caption and
 * either starts a record or extends one.
 */
#include "bar_listing/TaskCatalogue.h"

#include <algorithm>
#include <string_view>

#include "bar_listing/FolderListing.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

constexpr std::u16string_view kExtension = kTaskExtension;

// Adds the file as a variant of its task; a caption the task has already
// is ignored.
void AddVariant(std::vector<TaskRecord>& tasks, std::u16string_view title,
                const std::u16string& path, const std::u16string& defaultCaption) {
    // The last full stop splits the title: "Motion.fast" gives task "Motion" with caption "fast",
    // and "a.b.c" gives "a.b" with "c".
    const std::size_t dot = title.rfind(u'.');
    const std::u16string name(dot == std::u16string_view::npos ? title : title.substr(0, dot));
    const std::u16string caption =
        dot == std::u16string_view::npos ? defaultCaption : std::u16string(title.substr(dot + 1));
    auto task = std::find_if(tasks.begin(), tasks.end(),
                             [&](const TaskRecord& record) { return record.name == name; });
    if (task == tasks.end()) {
        // Both lists start with one entry and grow together below, so an index into one fits the
        // other.
        tasks.push_back(TaskRecord{{path}, name, {caption}, -1});
        return;
    }
    const auto& captions = task->variantCaptions;
    // The first file met keeps the caption: of "Motion.TQX" and "Motion.tqx" in one folder, the
    // upper-case one sorts first and stays.
    if (std::find(captions.begin(), captions.end(), caption) != captions.end())
        return;
    task->variantPaths.push_back(path);
    task->variantCaptions.push_back(caption);
}

}  // namespace

TaskCatalogue ScanTasks(const std::vector<std::filesystem::path>& folders,
                        const std::u16string& defaultCaption) {
    TaskCatalogue catalogue;
    for (const auto& [category, categoryFolders] : ListSubfolders(folders)) {
        std::vector<TaskSubCategory> subCategories;
        for (const auto& [subName, subFolders] : ListSubfolders(categoryFolders)) {
            std::vector<TaskRecord> tasks;
            for (const auto& [fileName, file] : ListRegularFiles(subFolders)) {
                const std::u16string_view name = fileName;
                // "Motion.TQX" is a task as much as "Motion.tqx".
                if (name.size() <= kExtension.size() ||
                    ToLowerCase(name.substr(name.size() - kExtension.size())) != kExtension)
                    continue;
                AddVariant(tasks, name.substr(0, name.size() - kExtension.size()), PathText(file),
                           defaultCaption);
            }
            // A sub-category without task files is dropped here, which can in turn leave its
            // category empty and dropped below.
            if (!tasks.empty())
                subCategories.push_back({subName, std::move(tasks)});
        }
        if (!subCategories.empty())
            catalogue.emplace(category, std::move(subCategories));
    }
    return catalogue;
}

}  // namespace tq
