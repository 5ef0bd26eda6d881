#pragma once
// The documents the user-symbols bar offers: category folders of the values
// folders, each holding documents of any extension. No Qt; the bar shows it.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tq {

struct UserSymbolFile {
    std::u16string path;
    // The file's name without its extension.
    std::u16string title;
};

// Category name to its documents, in the code-unit order of their names;
// a category without documents is left out.
using UserSymbolCatalogue = std::map<std::u16string, std::vector<UserSymbolFile>>;

// The catalogue of the values folders, merged: a file of an earlier folder
// takes the place of a file of the same place in a later one.
UserSymbolCatalogue ScanUserSymbols(const std::vector<std::filesystem::path>& folders);

}  // namespace tq
