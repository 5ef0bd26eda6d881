#include "catalogue/CNodeSymbols.h"

#include <algorithm>
#include <map>
#include <string>

#include "catalogue/FormulaNodeType.h"
#include "catalogue/SeededForms.h"
#include "platform/Profile.h"
#include "platform/ResourceLibrary.h"
#include "resources/CStringTable.h"

namespace tq {

namespace {

constexpr char16_t kInputSection[] = u"NodeSymbolInput";
constexpr char16_t kOutputSection[] = u"NodeSymbolOutput";

struct Palette {
    std::int32_t bitmap;
    int cellWidth;
};

// Bitmap and cell width of groups 0 to 5.
constexpr Palette kPalettes[CNodeSymbols::kPaletteGroups] = {
    {34004, 21}, {34005, 48}, {34006, 48}, {172, 34}, {34007, 30}, {177, 20},
};

constexpr ColorRef kPaletteMask = 0xFFFFFF;

struct PaletteEntry {
    std::int32_t group;
    std::int32_t commandId;
    std::int32_t kind;
    std::int32_t nameId;  // 0: the entry has an empty name
};

// In palette order: an entry's image is its place within its group.
constexpr PaletteEntry kPaletteEntries[] = {
    {0, 34300, NODE_TYPE_PLUS, 182},
    {0, 34301, NODE_TYPE_MINUS, 183},
    {0, 34302, NODE_TYPE_MULTIPLICATION, 184},
    {0, 34303, NODE_TYPE_DIVISION, 185},
    {0, 34305, NODE_TYPE_SQUARE_ROOT, 169},
    {0, 34306, NODE_TYPE_NTH_ROOT, 240},
    {0, 34304, NODE_TYPE_POWER_TO, 168},
    {0, 34359, NODE_TYPE_SUBSCRIPT, 186},
    {0, 34314, NODE_TYPE_SUM, 231},
    {0, 34315, NODE_TYPE_PRODUCT, 232},
    {0, 34381, NODE_TYPE_INTEGRAL, 286},
    {0, 34382, NODE_TYPE_DIFFERENCIAL, 284},
    {0, 34312, NODE_TYPE_NONE, 0},  // round brackets
    {0, 34311, NODE_TYPE_NONE, 0},  // square brackets
    {0, 34316, NODE_TYPE_COMMA, 245},
    {0, 34313, NODE_TYPE_FACTORIAL, 189},
    {0, 34360, NODE_TYPE_EQUATION, 241},
    {0, 34361, NODE_TYPE_ASSIGNMENT, 242},
    {0, 34362, NODE_TYPE_MEASURE, 290},
    {0, 34376, NODE_TYPE_TEXT_STRING, 291},

    {1, 34319, NODE_TYPE_NONE, 132},
    {1, 34320, NODE_TYPE_NONE, 133},
    {1, 34321, NODE_TYPE_NONE, 134},
    {1, 34322, NODE_TYPE_NONE, 135},
    {1, 34323, NODE_TYPE_NONE, 159},
    {1, 34324, NODE_TYPE_NONE, 160},
    {1, 34325, NODE_TYPE_NONE, 136},
    {1, 34326, NODE_TYPE_NONE, 137},
    {1, 34327, NODE_TYPE_NONE, 138},
    {1, 34328, NODE_TYPE_NONE, 139},
    {1, 34329, NODE_TYPE_NONE, 162},
    {1, 34330, NODE_TYPE_NONE, 163},

    {2, 34340, NODE_TYPE_NONE, 140},
    {2, 34341, NODE_TYPE_NONE, 141},
    {2, 34342, NODE_TYPE_NONE, 142},
    {2, 34343, NODE_TYPE_NONE, 143},
    {2, 34344, NODE_TYPE_NONE, 164},
    {2, 34345, NODE_TYPE_NONE, 165},
    {2, 34346, NODE_TYPE_NONE, 144},
    {2, 34347, NODE_TYPE_NONE, 145},
    {2, 34348, NODE_TYPE_NONE, 146},
    {2, 34349, NODE_TYPE_NONE, 147},
    {2, 34350, NODE_TYPE_NONE, 166},
    {2, 34351, NODE_TYPE_NONE, 167},

    {3, 34352, NODE_TYPE_NONE, 158},
    {3, 34354, NODE_TYPE_NONE, 149},
    {3, 34353, NODE_TYPE_NONE, 171},
    {3, 34317, NODE_TYPE_LOG, 148},
    {3, 34318, NODE_TYPE_MODULUS, 227},
    {3, 34356, NODE_TYPE_NONE, 187},
    {3, 34357, NODE_TYPE_NONE, 188},
    {3, 34358, NODE_TYPE_NONE, 190},

    {4, 34368, NODE_TYPE_NONE, 178},
    {4, 34369, NODE_TYPE_NONE, 179},
    {4, 34370, NODE_TYPE_NONE, 180},
    {4, 34371, NODE_TYPE_NONE, 181},
    {4, 34372, NODE_TYPE_NONE, 191},
    {4, 34373, NODE_TYPE_NONE, 192},
    {4, 34374, NODE_TYPE_NONE, 193},
    {4, 34375, NODE_TYPE_NONE, 194},

    {5, 34363, NODE_TYPE_NONE, 195},
    {5, 34364, NODE_TYPE_NONE, 196},
    {5, 34365, NODE_TYPE_NONE, 198},
    {5, 34366, NODE_TYPE_NONE, 199},
    {5, 34367, NODE_TYPE_NONE, 197},
};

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
        if (library) {
            if (auto bitmap = library->FindData(BitmapName(kPalettes[group].bitmap)))
                images.Create(*bitmap, kPalettes[group].cellWidth, kPaletteMask);
        }
        std::int32_t index = 0;
        for (const PaletteEntry& entry : kPaletteEntries) {
            if (entry.group != group)
                continue;
            std::u16string name = entry.nameId ? strings->GetString(entry.nameId) : u"";
            AddCommandSymbol(entry.kind, entry.commandId, group, &images, index++, name);
        }
    }

    // Only the palette entries have stored forms; the function names below
    // start without any.
    LoadForms();

    for (std::int32_t id : kFunctionNameIds)
        symbols_.emplace_back(strings->GetString(id), kFunctionNameGroup);
}

void CNodeSymbols::LoadForms() {
    auto profile = Profile::Application();
    // A profile that holds forms keeps them, even empty ones; a first run
    // takes the resource library's.
    if (profile->Keys(kInputSection).empty() && profile->Keys(kOutputSection).empty()) {
        const std::map<std::int32_t, SeededForm> seeded = LoadSeededForms();
        for (NodeSymbol& symbol : symbols_)
            if (const auto form = seeded.find(symbol.CommandId()); form != seeded.end()) {
                symbol.SetInputForm(form->second.input);
                symbol.SetOutputForm(form->second.output);
            }
        return;
    }
    for (NodeSymbol& symbol : symbols_) {
        symbol.SetInputForm(profile->GetString(kInputSection, symbol.Name()));
        symbol.SetOutputForm(profile->GetString(kOutputSection, symbol.Name()));
    }
}

void CNodeSymbols::SaveForms() const {
    auto profile = Profile::Application();
    for (const NodeSymbol& symbol : symbols_) {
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
    if (NodeSymbol* same = FindByCommand(commandId))
        *same = std::move(symbol);
    else
        symbols_.push_back(std::move(symbol));
}

void CNodeSymbols::AddSymbol(const NodeSymbol& symbol) {
    symbols_.push_back(symbol);
}

void CNodeSymbols::RemoveSymbol(std::u16string_view name, std::int32_t group) {
    auto it = std::find_if(symbols_.begin(), symbols_.end(), [&](const NodeSymbol& s) {
        return s.Group() == group && s.Name() == name;
    });
    if (it != symbols_.end())
        symbols_.erase(it);
}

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

NodeSymbol* CNodeSymbols::FindByCommand(std::int32_t commandId) {
    for (NodeSymbol& symbol : symbols_) {
        if (symbol.CommandId() == commandId)
            return &symbol;
    }
    return nullptr;
}

NodeSymbol* CNodeSymbols::FindByName(std::u16string_view name, std::int32_t group) {
    for (NodeSymbol& symbol : symbols_) {
        if (symbol.Group() == group && symbol.Name() == name)
            return &symbol;
    }
    return nullptr;
}

void CNodeSymbols::UpdateForms(const NodeSymbol& symbol) {
    NodeSymbol* entry = FindByKind(symbol.Kind());
    if (!entry)
        return;
    *entry = symbol;
    // Parse from the texts so that the pieces always match them.
    entry->SetInputForm(std::u16string(symbol.InputForm()));
    entry->SetOutputForm(std::u16string(symbol.OutputForm()));
}

}  // namespace tq
