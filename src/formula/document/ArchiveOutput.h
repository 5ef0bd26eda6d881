#pragma once
// The bytes of a formula archive being written: the header (written when the
// archive opens), the primitives in little-endian order, each class's
// preamble the first time it appears, and the object ids in the order the
// tracked objects are written. A fragment is written apart from any archive
// (one formula, on the window's thread) and joined into one later, on any
// thread, giving the bytes a direct write would have given.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/document/ArchiveClasses.h"

namespace tq {

// Bytes written apart from an archive, with the places where the archive's
// state enters: a class's first appearance (its preamble written only if the
// archive has not yet introduced the class) and the object ids, written
// counted from the fragment's first object and shifted by the archive's
// count when joined. The marks and the bytes share one allocation, the
// fragment's own or a FragmentRoom's.
class FragmentRoom;

class ArchiveFragment {
public:
    // Trivial, so that marks are copied as bytes.
    struct Mark {
        std::uint32_t offset;
        // The class introduced there; None for an object id.
        ArchiveClass introduced;
        bool operator==(const Mark&) const = default;
    };

    ArchiveFragment() = default;
    // Room for `byteCount` bytes, to be written (WritableBytes), after a
    // copy of the marks.
    ArchiveFragment(std::size_t byteCount, std::span<const Mark> marks, std::uint32_t objectCount);
    // The same in `room`, which outlives the fragment.
    ArchiveFragment(FragmentRoom& room, std::size_t byteCount, std::span<const Mark> marks,
                    std::uint32_t objectCount);
    ArchiveFragment(std::span<const std::uint8_t> bytes, std::span<const Mark> marks,
                    std::uint32_t objectCount);
    // A fragment moved from is empty: its storage went with the move.
    ArchiveFragment(ArchiveFragment&& other) noexcept { *this = std::move(other); }
    ArchiveFragment& operator=(ArchiveFragment&& other) noexcept {
        owned_ = std::move(other.owned_);
        storage_ = std::exchange(other.storage_, nullptr);
        markCount_ = std::exchange(other.markCount_, 0);
        byteCount_ = std::exchange(other.byteCount_, 0);
        objectCount_ = std::exchange(other.objectCount_, 0);
        return *this;
    }

    std::span<const std::uint8_t> Bytes() const { return {BytesAt(), byteCount_}; }
    std::span<std::uint8_t> WritableBytes() { return {BytesAt(), byteCount_}; }
    std::span<const Mark> Marks() const { return {storage_, markCount_}; }
    // The objects written, each taking the next id.
    std::uint32_t ObjectCount() const { return objectCount_; }

    bool operator==(const ArchiveFragment& other) const;

private:
    // The bytes follow the marks.
    std::uint8_t* BytesAt() const { return reinterpret_cast<std::uint8_t*>(storage_ + markCount_); }
    // The marks the storage takes, with room for the bytes after them.
    static std::size_t StorageMarks(std::size_t markCount, std::size_t byteCount) {
        return markCount + (byteCount + sizeof(Mark) - 1) / sizeof(Mark);
    }

    // Null in a FragmentRoom.
    std::unique_ptr<Mark[]> owned_;
    Mark* storage_ = nullptr;
    std::size_t markCount_ = 0;
    std::size_t byteCount_ = 0;
    std::uint32_t objectCount_ = 0;
};

// Room for many fragments taken from a few large pieces, so that a long
// document's read makes no allocation a formula; it outlives the fragments
// placed in it, and gives nothing back before it goes.
class FragmentRoom {
public:
    using Mark = ArchiveFragment::Mark;

    FragmentRoom() = default;
    FragmentRoom(const FragmentRoom&) = delete;
    FragmentRoom& operator=(const FragmentRoom&) = delete;

    Mark* Take(std::size_t count) {
        if (count > left_)
            NewPiece(count);
        Mark* const taken = next_;
        next_ += count;
        left_ -= count;
        return taken;
    }

private:
    void NewPiece(std::size_t count);

    std::vector<std::unique_ptr<Mark[]>> pieces_;
    Mark* next_ = nullptr;
    std::size_t left_ = 0;
};

class ArchiveOutput {
public:
    // Opens the archive: the header is written.
    ArchiveOutput();
    // Writes a fragment (TakeFragment): no header, no state of an archive.
    struct FragmentTag {};
    explicit ArchiveOutput(FragmentTag);

    void U8(std::uint8_t value) { *Grow(1) = value; }
    void Flag(bool value) { U8(value ? 1 : 0); }
    void I16(std::int16_t value) { Little<2>(static_cast<std::uint16_t>(value)); }
    void I32(std::int32_t value) { Little<4>(static_cast<std::uint32_t>(value)); }
    void U32(std::uint32_t value) { Little<4>(value); }
    // Length in bytes, then the bytes.
    void Narrow(std::string_view text);
    // Length in UTF-16 code units, then the units.
    void Wide(std::u16string_view text);
    void Raw(std::span<const std::uint8_t> data);

    // The class's tracking flag and version, the first time it appears.
    void Introduce(ArchiveClass id) {
        if (!introduced_.test(static_cast<std::size_t>(id)))
            IntroduceFirst(id);
    }
    // Writes the id of a new tracked object (counted from 0) and returns it.
    std::uint32_t NewObjectId() {
        Id(nextObjectId_);
        return nextObjectId_++;
    }
    // Writes the id of an object written before (as NewObjectId returned it).
    void ObjectRef(std::uint32_t id) { Id(id); }

    // Appends a fragment as if its writes were made here.
    void Append(const ArchiveFragment& fragment);
    // Room for that many more bytes.
    void Reserve(std::size_t more);

    std::span<const std::uint8_t> Bytes() const { return {bytes_.data(), size_}; }
    std::vector<std::uint8_t> Take();
    ArchiveFragment TakeFragment();

private:
    // `count` bytes more written at the pointer returned.
    std::uint8_t* Grow(std::size_t count) {
        if (bytes_.size() - size_ < count)
            Reserve(count);
        std::uint8_t* at = bytes_.data() + size_;
        size_ += count;
        return at;
    }
    template <std::size_t N>
    void Little(std::uint32_t value) {
        std::uint8_t* out = Grow(N);
        for (std::size_t i = 0; i < N; ++i)
            out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    void IntroduceFirst(ArchiveClass id);
    void Id(std::uint32_t id) {
        if (fragment_)
            marks_.push_back({static_cast<std::uint32_t>(size_), ArchiveClass::None});
        U32(id);
    }

    // The bytes written are the first `size_`; the rest is room.
    std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
    std::bitset<kArchiveClassCount> introduced_;
    std::uint32_t nextObjectId_ = 0;
    bool fragment_ = false;
    std::vector<ArchiveFragment::Mark> marks_;
};

}  // namespace tq
