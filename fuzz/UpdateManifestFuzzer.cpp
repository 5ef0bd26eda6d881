// Any bytes as the update server's manifest: no crash, hang or deep
// recursion, and every entry taken lies inside a data folder by plain
// portable names, the last a document's, within the caps.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FuzzInput.h"
#include "update/UpdateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tq::ManifestLimits limits;
    const tq::ManifestResult result = tq::ParseManifest(std::span(data, size), limits);
    if (result.error != tq::ManifestError::None) {
        tq::fuzz::Check(result.manifest.entries.empty());
        return 0;
    }
    tq::fuzz::Check(result.manifest.entries.size() <= limits.maxEntries);
    for (const tq::ManifestEntry& entry : result.manifest.entries) {
        const std::string_view path = entry.path;
        tq::fuzz::Check(path.starts_with("include/") || path.starts_with("tasks/") ||
                        path.starts_with("values/"));
        std::size_t segments = 0;
        for (std::size_t start = 0; start <= path.size(); ++segments) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            const std::string_view name = path.substr(start, end - start);
            tq::fuzz::Check(end == path.size() ? tq::IsDataFileName(name, limits.maxName)
                                               : tq::IsPortableName(name, limits.maxName));
            start = end + 1;
        }
        tq::fuzz::Check(segments >= 2 && segments <= limits.maxDepth + 1);
    }
    return 0;
}
