/*
 * Sorts the start-up parameters into the autorun flag and the document path; an empty list leaves
 * both members at their defaults.
 */
#include "shell/CAppCommandLineInfo.h"

namespace tq {

void CAppCommandLineInfo::ParseCommandLine(const std::vector<std::u16string>& parameters) {
    for (const std::u16string& parameter : parameters)
        ParseParam(parameter);
}

void CAppCommandLineInfo::ParseParam(std::u16string_view parameter) {
    if (parameter == u"/autorun" || parameter == u"-autorun") {
        autorun = true;
        return;
    }
    fileName = parameter;
}

}  // namespace tq
