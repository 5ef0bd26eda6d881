/*
 * Builds and keeps the table of symbols that palettes and name lookups draw on. BuildTable adds
 * the palette commands with their images, LoadForms gives them their input and output forms, and
 * the function names follow. Lookups scan symbols_ in order and return the first match. names_
 * holds the names beside the table, so every method that adds, removes or replaces an entry must
 * update both.
 */
#include "catalogue/CNodeSymbols.h"

#include <algorithm>
#include <map>
#include <string>

#include "catalogue/CommandTable.h"
#include "catalogue/FormulaNodeType.h"
#include "catalogue/SeededForms.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "resources/CStringTable.h"

namespace tq {

namespace {

constexpr char16_t kInputSection[] = u"NodeSymbolInput";
constexpr char16_t kOutputSection[] = u"NodeSymbolOutput";

// BuildTable indexes kPaletteImages by group number, so the two sizes must agree.
static_assert(kPaletteImages.size() == CNodeSymbols::kPaletteGroups);

constexpr ColorRef kPaletteMask = 0xFFFFFF;

// The built-in function names offered by the suggestion list.
constexpr std::int32_t kFunctionNameIds[] = {
    132, 133, 134, 135, 159, 160, 136, 137, 138, 139, 162, 163, 140, 141,
    142, 143, 164, 165, 144, 145, 146, 147, 166, 167, 149, 171, 172,
};
constexpr std::int32_t kFunctionNameGroup = 7;

std::string BitmapName(std::int32_t id) {
    return "images/" + std::to_string(id) + ".png";
}

}  // namespace

CNodeSymbols::CNodeSymbols(Key) {
    BuildTable();
}

void CNodeSymbols::BuildTable() {
    StringTableRef strings;
    auto library = ResourceLibrary::Application();

    for (int group = 0; group < kPaletteGroups; ++group) {
        ImageList& images = imageLists_[group];
        // Without the library or the bitmap the image list is simply not created; the group's
        // symbols are still added.
        if (library) {
            const PaletteImage& palette = kPaletteImages[static_cast<std::size_t>(group)];
            if (auto bitmap = library->FindData(BitmapName(palette.bitmap)))
                images.Create(*bitmap, palette.cellWidth, kPaletteMask);
        }
        // An entry's image is its place within its palette.
        std::int32_t index = 0;
        // The whole command table is scanned once per group, and only matching rows advance the
        // index. The third row of a palette gets image 2 wherever it stands in the table, so row
        // order must match the order of pictures in the bitmap.
        for (const CommandRow& row : CommandTable()) {
            if (row.palette != group)
                continue;
            std::u16string name = row.name ? strings->GetString(row.name) : u"";
            AddCommandSymbol(row.Kind(), static_cast<std::int32_t>(row.command), group, &images,
                             index++, name);
        }
    }

    // Only the palette entries have stored forms; the function names below
    // start without any.
    LoadForms();

    for (std::int32_t id : kFunctionNameIds) {
        symbols_.emplace_back(strings->GetString(id), kFunctionNameGroup);
        names_.Add(symbols_.back().Name());
    }
}

void CNodeSymbols::LoadForms() {
    auto profile = Profile::Application();
    const SeededForms seeded = LoadSeededForms();
    // A first run takes the resource library's forms. A profile that holds
    // forms keeps them, even empty ones, but for an entry whose forms are
    // still those an earlier version seeded: that entry takes today's.
    if (profile->Keys(kInputSection).empty() && profile->Keys(kOutputSection).empty()) {
        for (NodeSymbol& symbol : symbols_)
            if (const auto form = seeded.current.find(symbol.CommandId());
                form != seeded.current.end()) {
                symbol.SetInputForm(form->second.input);
                symbol.SetOutputForm(form->second.output);
            }
        return;
    }
    for (NodeSymbol& symbol : symbols_) {
        // The stored pair is passed output form first and input form second, the reverse of the
        // setters below. A swap would exchange the two texts unnoticed.
        const SeededForm forms =
            seeded.Upgraded(symbol.CommandId(), {profile->GetString(kOutputSection, symbol.Name()),
                                                 profile->GetString(kInputSection, symbol.Name())});
        symbol.SetInputForm(forms.input);
        symbol.SetOutputForm(forms.output);
    }
}

void CNodeSymbols::SaveForms() const {
    auto profile = Profile::Application();
    for (const NodeSymbol& symbol : symbols_) {
        // One non-empty form is enough to write both, so an empty partner is stored as empty too.
        // The name is the key in both sections, as LoadForms expects.
        if (symbol.InputForm().empty() && symbol.OutputForm().empty())
            continue;
        profile->WriteString(kInputSection, symbol.Name(), symbol.InputForm());
        profile->WriteString(kOutputSection, symbol.Name(), symbol.OutputForm());
    }
    profile->Flush();
}

void CNodeSymbols::AddCommandSymbol(std::int32_t kind, std::int32_t commandId, std::int32_t group,
                                    const ImageList* imageList, std::int32_t imageIndex,
                                    std::u16string_view name) {
    NodeSymbol symbol(kind, commandId, group, imageList, imageIndex, name);
    // The name is added while symbol still holds it, since both branches below move from symbol.
    names_.Add(symbol.Name());
    // A command has one entry here. If it comes up again under a later palette, the new symbol
    // replaces the old one in place, keeping its position in the table but taking the new group
    // and image.
    if (NodeSymbol* same = FindByCommand(commandId)) {
        names_.Remove(same->Name());
        *same = std::move(symbol);
    } else {
        symbols_.push_back(std::move(symbol));
    }
}

void CNodeSymbols::AddSymbol(const NodeSymbol& symbol) {
    // Nothing is checked for duplicates here; HasSame lets a caller ask beforehand.
    symbols_.push_back(symbol);
    names_.Add(symbol.Name());
}

bool CNodeSymbols::HasSame(const NodeSymbol& symbol) const {
    // The name check comes first and spares the scan when the name is unknown. It relies on names_
    // matching the table.
    return names_.Has(symbol.Name()) &&
           std::any_of(symbols_.begin(), symbols_.end(),
                       [&](const NodeSymbol& s) { return s.IsSame(symbol); });
}

void CNodeSymbols::RemoveSymbol(std::u16string_view name, std::int32_t group) {
    auto it = std::find_if(symbols_.begin(), symbols_.end(), [&](const NodeSymbol& s) {
        return s.Group() == group && s.Name() == name;
    });
    if (it != symbols_.end()) {
        // The name is read from the entry, so it must leave names_ before the entry is erased.
        // Only the first match goes, and without one nothing changes.
        names_.Remove(it->Name());
        symbols_.erase(it);
    }
}

// The copies keep table order, which becomes the order of cells in a palette. Later changes to the
// table do not reach them.
std::vector<NodeSymbol> CNodeSymbols::GetGroup(std::int32_t group) const {
    std::vector<NodeSymbol> copies;
    for (const NodeSymbol& symbol : symbols_) {
        if (symbol.Group() == group)
            copies.push_back(symbol);
    }
    return copies;
}

NodeSymbol* CNodeSymbols::FindByKind(std::int32_t kind) {
    for (NodeSymbol& symbol : symbols_) {
        if (symbol.Kind() == kind)
            return &symbol;
    }
    return nullptr;
}

// The result is the table's own entry, so changes made through it change the catalogue; replacing
// its name that way would bypass names_.
NodeSymbol* CNodeSymbols::FindByCommand(std::int32_t commandId) {
    for (NodeSymbol& symbol : symbols_) {
        if (symbol.CommandId() == commandId)
            return &symbol;
    }
    return nullptr;
}

// The group is part of the search because the same name may occur in several groups.
NodeSymbol* CNodeSymbols::FindByName(std::u16string_view name, std::int32_t group) {
    for (NodeSymbol& symbol : symbols_) {
        if (symbol.Group() == group && symbol.Name() == name)
            return &symbol;
    }
    return nullptr;
}

void CNodeSymbols::UpdateForms(const NodeSymbol& symbol) {
    // The entry is found by kind, and the whole entry is then replaced, not just its forms. An
    // unknown kind is ignored.
    NodeSymbol* entry = FindByKind(symbol.Kind());
    if (!entry)
        return;
    // The old name has to be taken out before the assignment overwrites it.
    names_.Remove(entry->Name());
    names_.Add(symbol.Name());
    *entry = symbol;
    // Parse from the texts so that the pieces always match them.
    entry->SetInputForm(std::u16string(symbol.InputForm()));
    entry->SetOutputForm(std::u16string(symbol.OutputForm()));
}

}  // namespace tq
