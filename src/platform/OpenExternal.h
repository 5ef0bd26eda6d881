#pragma once
// Opens a web address or a file with the desktop's own handler. The target
// goes over as one URL and never through a shell, so no character of it can
// start another command. Tests install a fake opener in place of the
// desktop's.

#include <functional>
#include <string>
#include <string_view>

namespace tq {

// What opens a target; true when the handler took it.
using ExternalOpener = std::function<bool(std::u16string_view target)>;

// Through the installed opener: the desktop's unless a test installed another.
// False for an empty target or when the handler refused it.
bool OpenExternal(std::u16string_view target);

// The URL the desktop is handed: a target with a scheme of two or more letters
// ("https:", "mailto:") as it is, anything else as a local file, a relative
// one taken from the program's folder. Empty when the target makes no URL.
std::u16string ExternalUrl(std::u16string_view target);

// Installs an opener for the object's lifetime and puts back the one before.
class ScopedExternalOpener {
public:
    explicit ScopedExternalOpener(ExternalOpener opener);
    ~ScopedExternalOpener();
    ScopedExternalOpener(const ScopedExternalOpener&) = delete;
    ScopedExternalOpener& operator=(const ScopedExternalOpener&) = delete;

private:
    ExternalOpener previous_;
};

}  // namespace tq
