/*
 * Turns a tab-separated text table into two maps keyed by command id, today's forms and the ones
 * they replaced, and uses both to bring a stored form up to date. LoadSeededForms takes the bytes
 * from the resource library, converts them from UTF-8 and hands the text to ParseSeededForms,
 * which splits each line with Fields. Upgraded only reads the finished maps.
 */
#include "catalogue/SeededForms.h"

#include <vector>

#include "platform/ResourceLibrary.h"
#include "text/StringHelpers.h"

namespace tq {

namespace {

constexpr char kTableName[] = "forms.tsv";

// Gives at least one field, even for an empty line, and keeps empty ones: "a", TAB, TAB, "b" makes
// three. The fields are views into the line, so its text must outlive them.
std::vector<std::u16string_view> Fields(std::u16string_view line) {
    std::vector<std::u16string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find(u'\t', start);
        fields.push_back(line.substr(start, tab == std::u16string_view::npos ? tab : tab - start));
        if (tab == std::u16string_view::npos)
            return fields;
        start = tab + 1;
    }
}

}  // namespace

// Only an exact match of both output and input counts as an earlier default; a form that differs
// in either is taken as the profile's own and stays.
SeededForm SeededForms::Upgraded(std::int32_t commandId, SeededForm stored) const {
    const auto now = current.find(commandId);
    if (now == current.end())
        return stored;
    const auto [first, last] = earlier.equal_range(commandId);
    for (auto was = first; was != last; ++was)
        if (was->second.output == stored.output && was->second.input == stored.input)
            return now->second;
    return stored;
}

SeededForms ParseSeededForms(std::u16string_view text) {
    SeededForms table;
    while (!text.empty()) {
        const std::size_t end = text.find(u'\n');
        std::u16string_view line = text.substr(0, end);
        // Moved on before any `continue` below, so that a skipped line cannot hold up the loop.
        text = end == std::u16string_view::npos ? std::u16string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == u'#')
            continue;
        std::vector<std::u16string_view> fields = Fields(line);
        const bool earlier = fields.size() > 1 && fields[0] == u"was";
        if (earlier)
            fields.erase(fields.begin());
        std::int64_t id = 0;
        // Nine digits at most, so that the largest id, 999999999, still fits the 32-bit key.
        bool number = !fields[0].empty() && fields[0].size() <= 9;
        for (char16_t c : fields[0]) {
            number = number && c >= u'0' && c <= u'9';
            id = id * 10 + (c - u'0');
        }
        if (!number || fields.size() < 2)
            continue;
        SeededForm form{std::u16string(fields[1]), {}};
        // Fields 12, a, b, c give the output a and the input b CR LF c.
        for (std::size_t i = 2; i < fields.size(); ++i) {
            if (i > 2)
                form.input += u"\r\n";
            form.input += fields[i];
        }
        if (earlier)
            table.earlier.emplace(static_cast<std::int32_t>(id), std::move(form));
        else
            table.current.emplace(static_cast<std::int32_t>(id), std::move(form));
    }
    return table;
}

SeededForms LoadSeededForms() {
    const auto library = ResourceLibrary::Application();
    const auto bytes = library ? library->FindData(kTableName) : std::nullopt;
    if (!bytes)
        return {};
    return ParseSeededForms(
        Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
}

}  // namespace tq
