#pragma once
// The bytes of a formula archive being read, strictly: the header is checked
// when the archive opens, every length and count is checked against the
// bytes that remain before anything is allocated for it, each class's
// preamble must be the one the writer gives (once, tracking as the class is
// tracked, version 0), and new objects must take their ids in sequence. Any
// deviation throws ArchiveError.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "formula/document/ArchiveClasses.h"

namespace tq {

class ArchiveInput {
public:
    // Opens the archive: the header must be the one this program writes.
    explicit ArchiveInput(std::span<const std::uint8_t> bytes);

    std::uint8_t U8();
    // A byte that must be 0 or 1.
    bool Flag();
    std::int16_t I16();
    std::int32_t I32();
    std::uint32_t U32();
    std::string Narrow();
    std::u16string Wide();
    // The next `count` bytes, which stay in the caller's buffer.
    std::span<const std::uint8_t> Raw(std::size_t count);

    // A count of items of at least `itemBytes` bytes each: never more than
    // the remaining bytes can hold.
    std::int32_t Count(std::size_t itemBytes);

    // Reads the class's preamble when the class appears first.
    void Introduce(ArchiveClass id);
    // The id of a new tracked object: the next in sequence.
    std::uint32_t NewObjectId();
    // Whether the class has appeared already.
    bool IsIntroduced(ArchiveClass id) const {
        return introduced_.test(static_cast<std::size_t>(id));
    }

    std::size_t Remaining() const { return bytes_.size() - position_; }
    // Where the next read starts, the bytes from there on, and the id the
    // next new object must take: what a reader of its own passing over the
    // bytes (a formula's skim) starts from.
    std::size_t Position() const { return position_; }
    std::span<const std::uint8_t> Rest() const { return bytes_.subspan(position_); }
    std::uint32_t NextObjectId() const { return nextObjectId_; }
    // Passes over `count` bytes that such a reader took as this archive
    // takes them: reading the preambles of the classes in `introduced` and
    // numbering the objects up to `nextObjectId`.
    void PassOver(std::size_t count, const std::bitset<kArchiveClassCount>& introduced,
                  std::uint32_t nextObjectId) {
        Need(count);
        position_ += count;
        introduced_ |= introduced;
        nextObjectId_ = nextObjectId;
    }
    bool AtEnd() const { return position_ == bytes_.size(); }

    [[noreturn]] static void Fail(const char* what);

private:
    void Need(std::size_t count) const;

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    std::bitset<kArchiveClassCount> introduced_;
    std::uint32_t nextObjectId_ = 0;
};

}  // namespace tq
