#include "shell/CAppCommandLineInfo.h"

namespace tq {

void CAppCommandLineInfo::ParseCommandLine(const std::vector<std::u16string>& parameters) {
    for (const std::u16string& parameter : parameters)
        ParseParam(parameter);
}

void CAppCommandLineInfo::ParseParam(std::u16string_view parameter) {
    std::u16string_view bare = parameter;
    if (!bare.empty() && (bare.front() == u'/' || bare.front() == u'-'))
        bare.remove_prefix(1);
    if (std::u16string_view(u" /autorun").find(bare) != std::u16string_view::npos) {
        autorun = true;
        return;
    }
    fileName = parameter;
}

}  // namespace tq
