/*
 * Builds archive bytes in a growing buffer, either directly, starting with the header, or as a
 * fragment to be joined later. A fragment cannot know which classes the archive has introduced or
 * how many objects it holds, so it records marks at those places. Append walks the marks in order,
 * copies the bytes between them and settles each place from the archive's own state.
 * ArchiveFragment and FragmentRoom provide the storage in which marks and bytes travel together.
 */
#include "formula/document/ArchiveOutput.h"

#include <algorithm>
#include <stdexcept>

#include "formula/document/ArchiveFormat.h"

namespace tq {

ArchiveOutput::ArchiveOutput() {
    Narrow(archive::kSignature);
    U8(archive::kLibraryVersion);
    for (std::uint8_t size : archive::kNativeSizes)
        U8(size);
    I32(archive::kByteOrderProbe);
}

ArchiveOutput::ArchiveOutput(FragmentTag) : fragment_(true) {
    // A formula of a line or two: one allocation each.
    Reserve(512);
    marks_.reserve(48);
}

// The length is written before Grow is called, since any later write may move the buffer and leave
// Grow's pointer dangling.
void ArchiveOutput::Narrow(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    std::copy(text.begin(), text.end(), Grow(text.size()));
}

void ArchiveOutput::Wide(std::u16string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    std::uint8_t* out = Grow(2 * text.size());
    for (char16_t unit : text) {
        *out++ = static_cast<std::uint8_t>(unit);
        *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
}

void ArchiveOutput::Raw(std::span<const std::uint8_t> data) {
    if (!data.empty())
        std::copy(data.begin(), data.end(), Grow(data.size()));
}

// The vector's size is the room and size_ is the part in use. A first request for 10 bytes makes
// 256; one byte more than a full 512 makes 1024.
void ArchiveOutput::Reserve(std::size_t more) {
    if (bytes_.size() - size_ >= more)
        return;
    // Doubling: a document's bytes are copied a bounded number of times.
    bytes_.resize(std::max({size_ + more, 2 * bytes_.size(), std::size_t{256}}));
}

// The unused room is cut off first, so the vector handed over holds just the bytes written.
std::vector<std::uint8_t> ArchiveOutput::Take() {
    bytes_.resize(size_);
    size_ = 0;
    return std::move(bytes_);
}

void ArchiveOutput::IntroduceFirst(ArchiveClass id) {
    introduced_.set(static_cast<std::size_t>(id));
    // The mark stands for no bytes of its own; Append calls Introduce at this offset.
    if (fragment_) {
        // Whether the preamble is written is the archive's to decide.
        marks_.push_back({static_cast<std::uint32_t>(size_), id});
        return;
    }
    Flag(FindArchiveClass(id)->tracked);
    U8(0);
}

// Ids are shifted by the count the archive had at the start: after 7 objects, a fragment's id 2
// becomes 9, and if the fragment holds 3 objects the archive's next id is 10. References to
// earlier objects are marked too, so they shift alike.
void ArchiveOutput::Append(const ArchiveFragment& fragment) {
    if (fragment_)
        throw std::logic_error("a fragment is joined into an archive only");
    const std::uint32_t base = nextObjectId_;
    const std::span<const std::uint8_t> bytes = fragment.Bytes();
    std::size_t from = 0;
    for (const ArchiveFragment::Mark& mark : fragment.Marks()) {
        // Equal offsets are allowed, as a class may be introduced right where another mark stands.
        if (mark.offset < from || mark.offset > bytes.size())
            throw std::logic_error("a fragment's marks out of order");
        Raw(bytes.subspan(from, mark.offset - from));
        from = mark.offset;
        if (mark.introduced != ArchiveClass::None) {
            Introduce(mark.introduced);
            continue;
        }
        // An id's mark covers the four bytes after it, which are replaced by the shifted id and
        // not copied.
        if (bytes.size() - from < 4)
            throw std::logic_error("a fragment's id past its end");
        std::uint32_t relative = 0;
        for (std::size_t i = 0; i < 4; ++i)
            relative |= std::uint32_t{bytes[from + i]} << (8 * i);
        U32(base + relative);
        from += 4;
    }
    Raw(bytes.subspan(from));
    nextObjectId_ = base + fragment.ObjectCount();
}

// The constructor copies bytes and marks, so this output keeps its buffers' room.
ArchiveFragment ArchiveOutput::TakeFragment() {
    ArchiveFragment fragment(Bytes(), marks_, nextObjectId_);
    size_ = 0;
    marks_.clear();
    return fragment;
}

// Space is counted in whole marks: with 8-byte marks, 3 marks and 10 bytes take 3 + 2 = 5. The
// bytes stay uninitialised until the caller fills them. owned_ must be declared before storage_,
// which is set from it.
ArchiveFragment::ArchiveFragment(std::size_t byteCount, std::span<const Mark> marks,
                                 std::uint32_t objectCount)
    : owned_(std::make_unique_for_overwrite<Mark[]>(StorageMarks(marks.size(), byteCount))),
      storage_(owned_.get()),
      markCount_(marks.size()),
      byteCount_(byteCount),
      objectCount_(objectCount) {
    std::copy(marks.begin(), marks.end(), storage_);
}

ArchiveFragment::ArchiveFragment(FragmentRoom& room, std::size_t byteCount,
                                 std::span<const Mark> marks, std::uint32_t objectCount)
    : storage_(room.Take(StorageMarks(marks.size(), byteCount))),
      markCount_(marks.size()),
      byteCount_(byteCount),
      objectCount_(objectCount) {
    std::copy(marks.begin(), marks.end(), storage_);
}

ArchiveFragment::ArchiveFragment(std::span<const std::uint8_t> bytes, std::span<const Mark> marks,
                                 std::uint32_t objectCount)
    : ArchiveFragment(bytes.size(), marks, objectCount) {
    std::copy(bytes.begin(), bytes.end(), BytesAt());
}

void FragmentRoom::NewPiece(std::size_t count) {
    // A piece holds a few hundred usual formulas.
    constexpr std::size_t kPieceMarks = 8192;
    // A request above 8192 marks gets a piece of its exact size. Earlier pieces stay where they
    // are, so fragments already placed keep valid pointers.
    const std::size_t size = std::max(count, kPieceMarks);
    pieces_.push_back(std::make_unique_for_overwrite<Mark[]>(size));
    next_ = pieces_.back().get();
    left_ = size;
}

// Compares contents, wherever they are stored.
bool ArchiveFragment::operator==(const ArchiveFragment& other) const {
    return objectCount_ == other.objectCount_ && std::ranges::equal(Marks(), other.Marks()) &&
           std::ranges::equal(Bytes(), other.Bytes());
}

}  // namespace tq
