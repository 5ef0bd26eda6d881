/*
 * Turns the server's XML into a list of relative paths with CRCs, taking nothing on faith.
 * ParseManifest checks size and zero bytes, loads the document, finds the version and then lets
 * Walk go through the nested "dir" and "file" elements. Walk builds each path from its folder
 * names and asks IsPortableName, IsDataFileName and ParseCrcText about the parts. A bad name or
 * CRC only skips entries, while a broken limit ends the walk and discards the whole manifest.
 */
#include "update/UpdateManifest.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstring>

namespace tq {
namespace {

constexpr std::array<std::string_view, 3> kDataFolders = {"include", "tasks", "values"};

// Ignores case. The lengths must be compared first, because equal reads wanted.size() characters
// from name.
bool SameName(const char* name, std::string_view wanted) {
    const std::size_t length = std::strlen(name);
    return length == wanted.size() &&
           std::equal(wanted.begin(), wanted.end(), name, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

struct Walk {
    const ManifestLimits& limits;
    Manifest& manifest;
    ManifestError error = ManifestError::None;

    // Iterative over a stack of its own: a deep document cannot exhaust ours.
    void Run(const pugi::xml_node& root) {
        // One open folder: node is the next sibling still to visit, and a null node means the
        // folder is done.
        struct Level {
            pugi::xml_node node;
            std::string prefix;  // ends with "/" below the top
        };
        std::vector<Level> stack{{root.first_child(), {}}};
        while (!stack.empty() && error == ManifestError::None) {
            Level& level = stack.back();
            if (!level.node) {
                stack.pop_back();
                continue;
            }
            const pugi::xml_node node = level.node;
            // Must happen before the push_back below, which may move the stack's storage and leave
            // `level` dangling.
            level.node = node.next_sibling();
            if (node.type() != pugi::node_element)
                continue;
            if (SameName(node.name(), "file")) {
                AddFile(node, stack.back().prefix, stack.size() - 1);
            } else if (SameName(node.name(), "dir")) {
                // The stack's size is the depth the new folder would have: with maxDepth 16, the
                // 16th nested "dir" passes and the 17th is refused.
                if (stack.size() > limits.maxDepth) {
                    error = ManifestError::TooDeep;
                    return;
                }
                const std::string name = node.attribute("name").value();
                // A bad folder name hides its whole subtree; walking on with
                // an empty prefix keeps the depth count honest.
                std::string prefix = IsPortableName(name, limits.maxName)
                                         ? stack.back().prefix + name + "/"
                                         : std::string("\x01");
                // The mark is inherited, so a well-named folder inside a bad one stays hidden. No
                // portable name can begin with this byte, so it cannot be mistaken for a real
                // prefix.
                if (stack.back().prefix == "\x01")
                    prefix = "\x01";
                stack.push_back({node.first_child(), std::move(prefix)});
            }
        }
    }

    void AddFile(const pugi::xml_node& node, const std::string& prefix, std::size_t depth) {
        // Skipped entries count as well, so a manifest full of bad ones still meets the limit.
        if (manifest.entries.size() + manifest.skipped >= limits.maxEntries) {
            error = ManifestError::TooManyEntries;
            return;
        }
        const std::string name = node.first_child().value();
        std::uint32_t crc = 0;
        const bool inFolder =
            depth >= 1 && prefix != "\x01" &&
            std::any_of(kDataFolders.begin(), kDataFolders.end(), [&](std::string_view folder) {
                // The "/" must follow directly: "values/" and "values/x/" match, "values2/" does
                // not.
                return prefix.size() > folder.size() &&
                       prefix.compare(0, folder.size(), folder) == 0 &&
                       prefix[folder.size()] == '/';
            });
        if (!inFolder || !IsDataFileName(name, limits.maxName) ||
            !ParseCrcText(node.first_attribute().value(), crc)) {
            ++manifest.skipped;
            return;
        }
        manifest.entries.push_back({prefix + name, crc});
    }
};

}  // namespace

bool IsPortableName(std::string_view name, std::size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes || name.back() == ' ')
        return false;
    const auto isAlnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    // Rules out "." and "..", hidden names and names that a command would read as an option.
    if (!isAlnum(name.front()) && name.front() != '_')
        return false;
    return std::all_of(name.begin(), name.end(), [&](char c) {
        return isAlnum(c) || c == '.' || c == '-' || c == '_' || c == ' ';
    });
}

bool IsDataFileName(std::string_view name, std::size_t maxBytes) {
    // The strict size test refuses a bare ".tqx", which has no stem.
    return name.size() > kDataFileExtension.size() && name.ends_with(kDataFileExtension) &&
           IsPortableName(name, maxBytes);
}

// Ten digits hold the largest value, 4294967295, and cannot overflow the 64-bit sum; 4294967296 is
// then refused by the range test. On failure crc keeps its old value.
bool ParseCrcText(std::string_view text, std::uint32_t& crc) {
    if (text.empty() || text.size() > 10)
        return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    crc = static_cast<std::uint32_t>(value);
    return true;
}

ManifestResult ParseManifest(std::span<const std::uint8_t> text, const ManifestLimits& limits) {
    ManifestResult result;
    if (text.size() > limits.maxBytes) {
        result.error = ManifestError::TooLarge;
        return result;
    }
    if (std::find(text.begin(), text.end(), std::uint8_t{0}) != text.end()) {
        result.error = ManifestError::ZeroByte;
        return result;
    }
    pugi::xml_document document;
    // pugixml's parser is not recursive over element nesting, so depth is
    // only a matter for the walk. References stay as written: a portable
    // name needs none, and one decoded to NUL would cut a name short.
    constexpr unsigned kOptions = pugi::parse_default & ~pugi::parse_escapes;
    if (!document.load_buffer(text.data(), text.size(), kOptions, pugi::encoding_utf8)) {
        result.error = ManifestError::NotXml;
        return result;
    }
    // Filled apart from result, so that an error met halfway returns no entries.
    Manifest manifest;
    for (const pugi::xml_node& node : document.children())
        if (node.type() == pugi::node_element && SameName(node.name(), "tqx_version")) {
            manifest.version = node.first_child().value();
            break;
        }
    // No version is not an error: the caller gets an empty list and has nothing to download.
    if (manifest.version.empty())
        return result;
    Walk walk{limits, manifest};
    walk.Run(document);
    if (walk.error != ManifestError::None) {
        result.error = walk.error;
        return result;
    }
    result.manifest = std::move(manifest);
    return result;
}

}  // namespace tq
