/*
 * Turns accelerator text into two maps, one from combined key codes and one from typed characters,
 * and looks key events up in them. Load fetches the text and passes it to Parse, whose errors
 * reach Load's caller; Translate only reads the finished maps.
 */
#include "platform/AcceleratorTable.h"
#include "platform/TableLines.h"

#include <QKeySequence>
#include <QString>
#include <string>

#include "platform/ResourceLibrary.h"

namespace tq {

namespace {

constexpr std::int32_t kIgnoredModifiers = Qt::KeypadModifier;
constexpr std::int32_t kCommandModifiers = Qt::ControlModifier | Qt::AltModifier;

}  // namespace

AcceleratorTable AcceleratorTable::Parse(std::u16string_view text) {
    AcceleratorTable table;
    ForEachTableLine(text, [&](std::u16string_view line, int lineNumber) {
        const auto bad = [&](const char* why) {
            return ResourceLibraryError("accelerator line " + std::to_string(lineNumber) + ": " +
                                        why);
        };
        const std::size_t tab = line.find(u'\t');
        if (tab == std::u16string_view::npos || tab == 0)
            throw bad("expected keys, tab, command");
        const QString keys = QString::fromStdU16String(std::u16string(line.substr(0, tab)));
        bool isNumber = false;
        const int command =
            QString::fromStdU16String(std::u16string(line.substr(tab + 1))).toInt(&isNumber);
        if (!isNumber || command <= 0)
            throw bad("command is not a positive number");
        // Recorded before the keys are checked, which is harmless because a throw discards the
        // whole local table. A repeated key keeps both lines here, while the map keeps the last
        // command.
        table.lines_.push_back({keys.toStdU16String(), command});
        // Exactly three characters, so '+' in quotes is stored under the plus sign alone, whatever
        // key types it.
        if (keys.size() == 3 && keys.front() == u'\'' && keys.back() == u'\'') {
            table.characters_[keys[1].unicode()] = command;
            return;
        }
        const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
        // A chord such as "Ctrl+K, Ctrl+C" counts 2 and is rejected; testing the count first keeps
        // sequence[0] from being read when empty.
        if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
            throw bad("not one key");
        table.keys_[sequence[0].toCombined()] = command;
    });
    return table;
}

AcceleratorTable AcceleratorTable::Load(KeyTable id) {
    const auto library = ResourceLibrary::Application();
    if (!library)
        return {};
    const auto data =
        library->FindData("accelerators/" + std::to_string(static_cast<std::int32_t>(id)) + ".tsv");
    if (!data)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data->data()),
                                           static_cast<qsizetype>(data->size()));
    return Parse(text.toStdU16String());
}

std::optional<std::int32_t> AcceleratorTable::Translate(std::int32_t keys, char16_t typed) const {
    keys &= ~kIgnoredModifiers;
    if (const auto found = keys_.find(keys); found != keys_.end())
        return found->second;
    // Key codes take precedence over characters. Shift is not masked out, so a plus typed as
    // Shift+= still finds '+', but with Ctrl held it does not.
    if (typed != 0 && (keys & kCommandModifiers) == 0)
        if (const auto found = characters_.find(typed); found != characters_.end())
            return found->second;
    return std::nullopt;
}

}  // namespace tq
