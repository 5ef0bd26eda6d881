// Folder trees made from any bytes in a scratch folder, as the user's and
// the install folder's data folders, and scanned as the tasks and the
// user-symbols bars scan them: names of any bytes, nesting three deep,
// regular files, folders, links to either, links that loop or lead nowhere,
// and named pipes (which a scan that opened them would hang on). Every
// listed document is a regular file below one of the two folders, named as
// made, without control characters, and the same bytes scan the same.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "FuzzInput.h"
#include "bar_listing/TaskCatalogue.h"
#include "bar_listing/UserSymbolCatalogue.h"
#include "text/StringHelpers.h"

namespace {

namespace fs = std::filesystem;

enum class EntryKind : std::uint8_t {
    kFile,
    kFolder,
    kLinkToFile,
    kLinkToFolder,
    kLinkToItsFolder,
    kDanglingLink,
    kPipe,
    kCount
};

constexpr std::size_t kMaxEntries = 48;
constexpr std::size_t kMaxNameBytes = 24;

// Made once per process, emptied for each input and removed at exit: a
// forking run starts many processes.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "tq-fuzz-folders-XXXXXX").string();
        tq::fuzz::Check(mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& Scratch() {
    static const ScratchFolder folder;
    return folder.Path();
}

// A name of the input's bytes; '/' and NUL, which no name can hold, and the
// two names every folder has already become other bytes.
std::string Name(tq::fuzz::Input& input) {
    std::string name;
    const std::size_t length = 1 + input.Choice(kMaxNameBytes);
    for (std::size_t i = 0; i < length && !input.AtEnd(); ++i) {
        char c = static_cast<char>(input.Byte());
        if (c == '/' || c == '\0')
            c = '_';
        name.push_back(c);
    }
    if (name.empty() || name == "." || name == "..")
        name += "x";
    // The task documents' extension, often enough for tasks to be found.
    if (input.Choice(4) == 0)
        name += ".tqx";
    return name;
}

void Make(const fs::path& path, EntryKind kind, const std::vector<fs::path>& folders,
          const std::vector<fs::path>& files) {
    std::error_code ignored;
    switch (kind) {
        case EntryKind::kFile:
            // Never into what is there already: a pipe of that name would hang the write.
            if (const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
                fd >= 0) {
                tq::fuzz::Check(write(fd, "x", 1) == 1);
                close(fd);
            }
            break;
        case EntryKind::kFolder:
            fs::create_directory(path, ignored);
            break;
        case EntryKind::kLinkToFile:
            if (!files.empty())
                fs::create_symlink(files.back(), path, ignored);
            break;
        case EntryKind::kLinkToFolder:
            fs::create_directory_symlink(folders.front(), path, ignored);
            break;
        case EntryKind::kLinkToItsFolder:
            fs::create_directory_symlink(".", path, ignored);
            break;
        case EntryKind::kDanglingLink:
            fs::create_symlink(path.string() + ".none", path, ignored);
            break;
        case EntryKind::kPipe:
            mkfifo(path.c_str(), 0600);
            break;
        case EntryKind::kCount:
            break;
    }
}

bool Below(const fs::path& path, const std::vector<fs::path>& roots) {
    for (const fs::path& root : roots) {
        const std::string text = path.string();
        const std::string prefix = root.string() + "/";
        if (text.compare(0, prefix.size(), prefix) == 0)
            return true;
    }
    return false;
}

bool HasControl(const std::u16string& text) {
    for (const char16_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A document a bar lists: a regular file below the data folders, named as on disk.
void CheckDocument(const std::u16string& path, const std::vector<fs::path>& roots) {
    const fs::path file(tq::Utf16ToUtf8(path));
    tq::fuzz::Check(Below(file, roots));
    tq::fuzz::Check(fs::is_regular_file(file));
    tq::fuzz::Check(!HasControl(path));
}

void CheckTasks(const tq::TaskCatalogue& tasks, const std::vector<fs::path>& roots) {
    for (const auto& [category, subCategories] : tasks) {
        tq::fuzz::Check(!category.empty() && category.front() != u'.' && !HasControl(category));
        for (const tq::TaskSubCategory& sub : subCategories) {
            tq::fuzz::Check(!sub.tasks.empty() && !HasControl(sub.name));
            for (const tq::TaskRecord& task : sub.tasks) {
                tq::fuzz::Check(!task.variantPaths.empty());
                tq::fuzz::Check(task.variantPaths.size() == task.variantCaptions.size());
                for (const std::u16string& path : task.variantPaths) {
                    CheckDocument(path, roots);
                    // "Motion.TQX" is a task as much as "Motion.tqx".
                    tq::fuzz::Check(tq::ToLowerCase(path).ends_with(tq::kTaskExtension));
                }
            }
        }
    }
}

void CheckSymbols(const tq::UserSymbolCatalogue& symbols, const std::vector<fs::path>& roots) {
    for (const auto& [category, files] : symbols) {
        tq::fuzz::Check(!category.empty() && category.front() != u'.' && !HasControl(category));
        tq::fuzz::Check(!files.empty());
        for (const tq::UserSymbolFile& file : files) {
            CheckDocument(file.path, roots);
            tq::fuzz::Check(!file.title.empty());
        }
    }
}

// Every name, caption and path of a catalogue in order.
std::vector<std::u16string> Flat(const tq::TaskCatalogue& tasks) {
    std::vector<std::u16string> flat;
    for (const auto& [category, subCategories] : tasks) {
        flat.push_back(category);
        for (const tq::TaskSubCategory& sub : subCategories) {
            flat.push_back(sub.name);
            for (const tq::TaskRecord& task : sub.tasks) {
                flat.push_back(task.name);
                flat.insert(flat.end(), task.variantCaptions.begin(), task.variantCaptions.end());
                flat.insert(flat.end(), task.variantPaths.begin(), task.variantPaths.end());
            }
        }
    }
    return flat;
}

std::vector<std::u16string> Flat(const tq::UserSymbolCatalogue& symbols) {
    std::vector<std::u16string> flat;
    for (const auto& [category, files] : symbols) {
        flat.push_back(category);
        for (const tq::UserSymbolFile& file : files) {
            flat.push_back(file.path);
            flat.push_back(file.title);
        }
    }
    return flat;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& scratch = Scratch();
    std::error_code ignored;
    fs::remove_all(scratch / "user", ignored);
    fs::remove_all(scratch / "install", ignored);
    const std::vector<fs::path> roots{scratch / "user", scratch / "install"};
    for (const fs::path& root : roots)
        fs::create_directory(root);

    tq::fuzz::Input input(data, size);
    // Every folder made so far, the two data folders first; links point at
    // the last file made.
    std::vector<fs::path> folders = roots;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < kMaxEntries && !input.AtEnd(); ++i) {
        const fs::path& parent = folders[input.Choice(folders.size())];
        const auto kind =
            static_cast<EntryKind>(input.Choice(static_cast<std::size_t>(EntryKind::kCount)));
        const fs::path path = parent / Name(input);
        // Three levels below a data folder: category, sub-category, document.
        const fs::path below = path.lexically_relative(scratch);
        if (kind == EntryKind::kFolder && std::distance(below.begin(), below.end()) > 3)
            continue;
        Make(path, kind, folders, files);
        if (kind == EntryKind::kFolder && fs::is_directory(fs::symlink_status(path, ignored)))
            folders.push_back(path);
        if (kind == EntryKind::kFile)
            files.push_back(path);
    }

    const tq::TaskCatalogue tasks = tq::ScanTasks(roots, u"Default");
    const tq::UserSymbolCatalogue symbols = tq::ScanUserSymbols(roots);
    CheckTasks(tasks, roots);
    CheckSymbols(symbols, roots);
    // Nothing of a scan depends on the order the system lists entries in.
    const tq::TaskCatalogue tasksAgain = tq::ScanTasks(roots, u"Default");
    const tq::UserSymbolCatalogue symbolsAgain = tq::ScanUserSymbols(roots);
    tq::fuzz::Check(Flat(tasks) == Flat(tasksAgain));
    tq::fuzz::Check(Flat(symbols) == Flat(symbolsAgain));
    return 0;
}
