#pragma once
// What the program's command line asks for: the autorun switch, which the
// desktop session's start entry passes, and a document to open.

#include <string>
#include <string_view>
#include <vector>

namespace tq {

class CAppCommandLineInfo {
public:
    // Each parameter in turn (the program's own name not among them).
    void ParseCommandLine(const std::vector<std::u16string>& parameters);
    // "/autorun" (what the session's start entry passes) and "-autorun" are
    // the autorun switch; any other parameter is the document's path, taken
    // whole, the last one winning.
    void ParseParam(std::u16string_view parameter);

    bool autorun = false;
    std::u16string fileName;
};

}  // namespace tq
