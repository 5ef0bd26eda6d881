/*
 * Lists the regular files directly inside each merged category folder and pairs every path with a
 * title; a category left without files is dropped.
 */
#include "bar_listing/UserSymbolCatalogue.h"

#include "bar_listing/FolderListing.h"

namespace tq {

UserSymbolCatalogue ScanUserSymbols(const std::vector<std::filesystem::path>& folders) {
    UserSymbolCatalogue catalogue;
    for (const auto& [category, categoryFolders] : ListSubfolders(folders)) {
        std::vector<UserSymbolFile> files;
        for (const auto& [name, file] : ListRegularFiles(categoryFolders)) {
            // Only the last extension goes: "a.b.txt" becomes "a.b". A name without a full stop
            // stays whole.
            const std::size_t dot = name.rfind(u'.');
            files.push_back({PathText(file),
                             dot == 0 || dot == std::u16string::npos ? name : name.substr(0, dot)});
        }
        if (!files.empty())
            catalogue.emplace(category, std::move(files));
    }
    return catalogue;
}

}  // namespace tq
