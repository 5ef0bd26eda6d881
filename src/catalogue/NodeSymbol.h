#pragma once
// One entry of the node-symbol catalogue: what it inserts (a formula node kind
// and a command id), its palette image, its group and names, and the two text
// forms that say how the structure is typed as plain text (input) and written
// out as text (output). A value record: copies carry every field.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tq {

class ImageList;

class NodeSymbol {
public:
    // An entry that a palette command inserts.
    NodeSymbol(std::int32_t kind, std::int32_t commandId, std::int32_t group,
               const ImageList* imageList, std::int32_t imageIndex, std::u16string_view name);
    // A name-only entry: kind 0, no command, no image.
    NodeSymbol(std::u16string_view name, std::int32_t group);
    NodeSymbol(std::u16string_view name, std::u16string_view description, std::int32_t group);

    // Sets the name and its lower-cased copy.
    void SetName(std::u16string_view name);

    // Stores and parses the input form: spaces removed, alternatives split at
    // CR LF, placeholders taken out with their positions.
    void SetInputForm(std::u16string_view text);
    // Stores and parses the output form: spaces and the placeholders of
    // arguments 1..k removed, with where each argument goes.
    void SetOutputForm(std::u16string_view text);

    // Where argument `index` (from 0) goes in the compact output form; -1 past
    // the last argument or for an argument the form gives no place.
    std::int32_t GetOutputArgumentPos(std::int32_t index) const;
    // The index of `value` among the input argument positions, or -1. Always
    // -1 on a parsed entry: parsing keeps positions per alternative
    // (InputPositions) and leaves this flat list empty.
    std::int32_t FindInputArgument(std::int32_t value) const;

    // Same group, name, description and command id.
    bool IsSame(const NodeSymbol& other) const;

    std::int32_t Kind() const { return kind_; }
    std::int32_t CommandId() const { return commandId_; }
    const ImageList* GetImageList() const { return imageList_; }
    std::int32_t ImageIndex() const { return imageIndex_; }
    std::int32_t Group() const { return group_; }
    const std::u16string& Name() const { return name_; }
    const std::u16string& LowerName() const { return lowerName_; }
    const std::u16string& Description() const { return description_; }
    const std::u16string& LowerDescription() const { return lowerDescription_; }
    std::int32_t Flag() const { return flag_; }
    // Set while the entry is offered through its description, not its name.
    void SetFlag(std::int32_t flag) { flag_ = flag; }
    void SetGroup(std::int32_t group) { group_ = group; }

    const std::u16string& InputForm() const { return inputForm_; }
    const std::u16string& InputFormCompact() const { return inputFormCompact_; }
    const std::vector<std::u16string>& InputAlternatives() const { return inputAlternatives_; }
    // Per alternative, the positions of its arguments by argument number.
    const std::vector<std::vector<std::int32_t>>& InputPositions() const { return inputPositions_; }
    const std::vector<std::int32_t>& InputArgumentPositions() const {
        return inputArgumentPositions_;
    }
    const std::u16string& OutputForm() const { return outputForm_; }
    const std::u16string& OutputFormCompact() const { return outputFormCompact_; }
    const std::vector<std::int32_t>& OutputArgumentPositions() const {
        return outputArgumentPositions_;
    }

private:
    std::int32_t kind_ = 0;
    std::int32_t commandId_ = -1;
    const ImageList* imageList_ = nullptr;
    std::int32_t imageIndex_ = -1;
    std::int32_t group_ = 0;
    std::u16string name_;
    std::u16string lowerName_;
    std::u16string description_;
    std::u16string lowerDescription_;
    std::int32_t flag_ = 0;
    std::u16string inputFormCompact_;
    std::vector<std::u16string> inputAlternatives_;
    std::u16string inputForm_;
    std::vector<std::int32_t> inputArgumentPositions_;
    std::vector<std::vector<std::int32_t>> inputPositions_;
    std::u16string outputFormCompact_;
    std::u16string outputForm_;
    std::vector<std::int32_t> outputArgumentPositions_;
};

}  // namespace tq
