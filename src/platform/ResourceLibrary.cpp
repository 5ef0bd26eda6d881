/*
 * Registers a packed Qt resource file under a root of its own and serves texts and raw entries
 * from it. The constructor checks the file, registers it and parses its string table into a map,
 * so text look-ups need no further file access, while FindData opens the named entry on each call.
 * The registration lasts as long as the object. A mutex-guarded slot holds the library shared by
 * the whole process.
 */
#include "platform/ResourceLibrary.h"

#include <QFile>
#include <QResource>
#include <QString>
#include <mutex>
#include <sstream>

namespace tq {
namespace {

struct ApplicationSlot {
    std::mutex mutex;
    std::shared_ptr<const ResourceLibrary> library;
};

ApplicationSlot& Slot() {
    static ApplicationSlot slot;
    return slot;
}

std::u16string Unescape(std::u16string_view text, int lineNumber) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the text has none
        // and is an error.
        if (++i == text.size())
            throw ResourceLibraryError("string table line " + std::to_string(lineNumber) +
                                       ": dangling backslash");
        switch (text[i]) {
            case u't':
                out += u'\t';
                break;
            case u'n':
                out += u'\n';
                break;
            case u'\\':
                out += u'\\';
                break;
            default:
                throw ResourceLibraryError("string table line " + std::to_string(lineNumber) +
                                           ": unknown escape");
        }
    }
    return out;
}

}  // namespace

std::map<std::int32_t, std::u16string> ParseStringTable(std::u16string_view text) {
    std::map<std::int32_t, std::u16string> table;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find(u'\n');
        std::u16string_view line = text.substr(0, end);
        // Cuts the line off before it is examined, so the `continue` below still advances. A last
        // line without a newline leaves the rest empty and ends the loop.
        text = end == std::u16string_view::npos ? std::u16string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == u'#')
            continue;

        // Only the first tab separates; later ones stay in the text. "7", a tab and nothing more
        // is valid and gives id 7 an empty text.
        size_t tab = line.find(u'\t');
        auto bad = [&](const char* why) {
            return ResourceLibraryError("string table line " + std::to_string(lineNumber) + ": " +
                                        why);
        };
        if (tab == std::u16string_view::npos || tab == 0)
            throw bad("expected id, tab, text");
        std::int64_t id = 0;
        for (char16_t c : line.substr(0, tab)) {
            if (c < u'0' || c > u'9')
                throw bad("id is not a number");
            id = id * 10 + (c - u'0');
            // Checked after each digit, so the 64-bit sum cannot overflow however long the number
            // is: 2147483647 passes, 2147483648 throws at its last digit.
            if (id > INT32_MAX)
                throw bad("id out of range");
        }
        // emplace leaves an existing entry alone and reports false, which turns a repeated id into
        // an error instead of a silent choice between two texts.
        if (!table
                 .emplace(static_cast<std::int32_t>(id), Unescape(line.substr(tab + 1), lineNumber))
                 .second)
            throw bad("id appears twice");
    }
    return table;
}

ResourceLibrary::ResourceLibrary(const std::filesystem::path& file) : file_(file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw ResourceLibraryError("resource library not found: " + file.string());
    // Qt loses a little memory registering an empty file; it is no library anyway.
    if (std::filesystem::file_size(file, ec) == 0 || ec)
        throw ResourceLibraryError("not a resource library: " + file.string());

    // Each library gets a root of its own, so a fixture and the real library
    // can be open at once.
    std::ostringstream root;
    // The object's address makes the root unique among live libraries. Since the class can be
    // neither copied nor moved, the address holds for its whole lifetime.
    root << "/tq" << static_cast<const void*>(this);
    root_ = root.str();
    if (!QResource::registerResource(QString::fromStdString(file.string()),
                                     QString::fromStdString(root_)))
        throw ResourceLibraryError("not a resource library: " + file.string());

    // A constructor that throws never reaches its destructor, so a missing or malformed string
    // table must undo the registration here before the error goes on.
    try {
        QFile strings(QString::fromStdString(":" + root_ + "/strings.tsv"));
        if (!strings.open(QIODevice::ReadOnly))
            throw ResourceLibraryError("resource library has no string table: " + file.string());
        strings_ = ParseStringTable(QString::fromUtf8(strings.readAll()).toStdU16String());
    } catch (...) {
        QResource::unregisterResource(QString::fromStdString(file_.string()),
                                      QString::fromStdString(root_));
        throw;
    }
}

ResourceLibrary::~ResourceLibrary() {
    // Qt matches a registration by file and root together, so both must be the values given when
    // registering.
    QResource::unregisterResource(QString::fromStdString(file_.string()),
                                  QString::fromStdString(root_));
}

std::optional<std::u16string> ResourceLibrary::FindString(std::int32_t id) const {
    // Counts misses as well as hits. The counter is atomic because const look-ups may run on
    // several threads.
    ++lookups_;
    auto it = strings_.find(id);
    if (it == strings_.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::vector<std::uint8_t>> ResourceLibrary::FindData(std::string_view name) const {
    // The leading colon sends QFile to the registered resources instead of the disk.
    QFile entry(QString::fromStdString(":" + root_ + "/" + std::string(name)));
    if (!entry.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = entry.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void ResourceLibrary::InstallApplicationLibrary(std::shared_ptr<const ResourceLibrary> library) {
    std::lock_guard lock(Slot().mutex);
    Slot().library = std::move(library);
}

std::shared_ptr<const ResourceLibrary> ResourceLibrary::Application() {
    std::lock_guard lock(Slot().mutex);
    // The caller gets its own share, so a library replaced later lives on until that caller lets
    // go.
    return Slot().library;
}

}  // namespace tq
