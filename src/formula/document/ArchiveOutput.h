#pragma once
// The bytes of a formula archive being written: the header (written when the
// archive opens), the primitives in little-endian order, each class's
// preamble the first time it appears, and the object ids in the order the
// tracked objects are written.

#include <bitset>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "formula/document/ArchiveClasses.h"

namespace tq {

class ArchiveOutput {
public:
    // Opens the archive: the header is written.
    ArchiveOutput();

    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void Flag(bool value) { U8(value ? 1 : 0); }
    void I16(std::int16_t value);
    void I32(std::int32_t value);
    void U32(std::uint32_t value);
    // Length in bytes, then the bytes.
    void Narrow(std::string_view text);
    // Length in UTF-16 code units, then the units.
    void Wide(std::u16string_view text);
    void Raw(std::span<const std::uint8_t> data);

    // The class's tracking flag and version, the first time it appears.
    void Introduce(ArchiveClass id);
    // Writes the id of a new tracked object (counted from 0) and returns it.
    std::uint32_t NewObjectId();

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
    std::bitset<kArchiveClassCount> introduced_;
    std::uint32_t nextObjectId_ = 0;
};

}  // namespace tq
