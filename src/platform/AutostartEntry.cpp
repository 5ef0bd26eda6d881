/*
 * Builds the text of the session's start-up entry and keeps it on disk. The command line goes
 * through a fixed order of stages: the program is quoted, the arguments are added, percent signs
 * are doubled, and the result is escaped as a string value. The object holds just the file's path,
 * so its state is read from the disk at each query.
 */
#include "platform/AutostartEntry.h"

#include <cstdint>
#include <fstream>
#include <span>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/SystemFolders.h"

namespace tq {
namespace {

// Inside double quotes of an Exec value these four must be escaped.
std::string QuoteArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// A string value of a desktop entry holds no raw control characters, and its
// backslashes are escapes of their own.
std::string EscapeString(std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string DesktopExecValue(std::string_view program, std::string_view arguments) {
    std::string command = QuoteArgument(program);
    // The arguments are not quoted again, but the doubling below covers them too: a %f among them
    // becomes %%f and stays plain text.
    if (!arguments.empty()) {
        command += ' ';
        command += arguments;
    }
    // A lone '%' would start a field code.
    std::string percents;
    for (char c : command) {
        percents += c;
        if (c == '%')
            percents += '%';
    }
    // Escaping comes last because a reader undoes it first: a $ in the program's path is \$ after
    // quoting and \\$ in the file.
    return EscapeString(percents);
}

AutostartEntry::AutostartEntry(std::filesystem::path folder)
    : file_(std::move(folder) / kFileName) {}

std::optional<AutostartEntry> AutostartEntry::ForUser() {
    auto config = UserConfigFolder();
    if (!config)
        return std::nullopt;
    return AutostartEntry(*config / "autostart");
}

bool AutostartEntry::Exists() const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec))
        return false;
    std::ifstream in(file_);
    return in.good();
}

bool AutostartEntry::Write(const std::filesystem::path& program, std::string_view arguments) const {
    std::error_code ec;
    // WriteFileAtomically makes its temporary file in this folder, so it must exist first; one
    // already there is no error.
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (ec)
        return false;
    const std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tarquil\n"
        "Exec=" +
        DesktopExecValue(program.string(), arguments) + "\n";
    return !WriteFileAtomically(
        file_, std::span(reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size()));
}

bool AutostartEntry::Remove() const {
    std::error_code ec;
    // A file that is not there sets no error, so removing twice also succeeds.
    std::filesystem::remove(file_, ec);
    return !ec && !std::filesystem::exists(file_, ec);
}

}  // namespace tq
