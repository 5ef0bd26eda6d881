#pragma once
// The process-wide catalogue of everything that can be inserted into a formula
// by name or from a palette: the math toolbar's structures and function names
// (groups 0 to 5, each with its palette image list), the built-in function
// names (group 7) and the user's definitions as the engine learns them (groups
// 9 and 10). The entries' text forms persist in the options profile: read
// when the catalogue is built, written by its last release.
//
// GUI thread only. Entries keep their addresses while they are in the
// catalogue, so look-up results stay valid until that entry is removed.

#include <array>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/NodeSymbol.h"
#include "catalogue/SymbolNameCounts.h"
#include "platform/ImageList.h"
#include "platform/InstanceRef.h"
#include "platform/SharedInstance.h"

namespace tq {

class CNodeSymbols : public SharedInstance<CNodeSymbols> {
public:
    static constexpr int kPaletteGroups = 6;

    // Builds the table and reads the palette entries' forms.
    explicit CNodeSymbols(Key);

    // A new entry; it replaces (forms and all) the first entry with the same
    // command id, or is appended.
    void AddCommandSymbol(std::int32_t kind, std::int32_t commandId, std::int32_t group,
                          const ImageList* imageList, std::int32_t imageIndex,
                          std::u16string_view name);
    void AddSymbol(const NodeSymbol& symbol);
    // Removes the first entry of the group with exactly that name.
    void RemoveSymbol(std::u16string_view name, std::int32_t group);

    // Whether an entry equal to this one (NodeSymbol::IsSame) is there.
    bool HasSame(const NodeSymbol& symbol) const;

    // Copies of the group's entries, in catalogue order.
    std::vector<NodeSymbol> GetGroup(std::int32_t group) const;

    // The first entry with that kind / command id / group and exact name;
    // null when there is none.
    NodeSymbol* FindByKind(std::int32_t kind);
    NodeSymbol* FindByCommand(std::int32_t commandId);
    NodeSymbol* FindByName(std::u16string_view name, std::int32_t group);

    // Assigns the symbol over the first entry of its kind and parses its
    // forms again; nothing when no entry has that kind.
    void UpdateForms(const NodeSymbol& symbol);

    // Writes both forms of every entry that has one to the profile.
    void SaveForms() const;

    // Every entry, in catalogue order.
    const std::list<NodeSymbol>& Symbols() const { return symbols_; }
    // The palette image list of group 0 to 5 (empty when its bitmap is missing).
    const ImageList& GetImageList(int group) const { return imageLists_.at(group); }

private:
    friend SharedInstance<CNodeSymbols>;
    void OnLastRelease() const { SaveForms(); }

    void BuildTable();
    void LoadForms();

    std::list<NodeSymbol> symbols_;
    // Of symbols_; the calls that add, remove or rename an entry keep it.
    SymbolNameCounts names_;
    std::array<ImageList, kPaletteGroups> imageLists_;
};

using NodeSymbolsRef = InstanceRef<CNodeSymbols>;

}  // namespace tq
