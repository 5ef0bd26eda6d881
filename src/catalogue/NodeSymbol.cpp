/*
 * Builds catalogue entries and compares them; the constructors send the name through SetName, so
 * the name and its lower-cased copy change together.
 */
#include "catalogue/NodeSymbol.h"

#include "text/StringHelpers.h"

namespace tq {

NodeSymbol::NodeSymbol(std::int32_t kind, std::int32_t commandId, std::int32_t group,
                       const ImageList* imageList, std::int32_t imageIndex,
                       std::u16string_view name)
    : kind_(kind),
      commandId_(commandId),
      imageList_(imageList),
      imageIndex_(imageIndex),
      group_(group) {
    SetName(name);
}

NodeSymbol::NodeSymbol(std::u16string_view name, std::int32_t group) : group_(group) {
    SetName(name);
}

// The description has no setter, so its lower-cased copy is made here beside it.
NodeSymbol::NodeSymbol(std::u16string_view name, std::u16string_view description,
                       std::int32_t group)
    : group_(group), description_(description), lowerDescription_(ToLowerCase(description)) {
    SetName(name);
}

void NodeSymbol::SetName(std::u16string_view name) {
    name_.assign(name);
    lowerName_ = ToLowerCase(name);
}

bool NodeSymbol::IsSame(const NodeSymbol& other) const {
    // Kind, image, flag and text forms do not count, and the name must match in case too.
    return group_ == other.group_ && name_ == other.name_ && description_ == other.description_ &&
           commandId_ == other.commandId_;
}

}  // namespace tq
