/*
 * Reads an archive front to back with one cursor, position_, over a buffer that the caller owns
 * and must keep alive. Every read comes down to Need, which throws before the cursor could pass
 * the end. Introduce and NewObjectId keep the state that must advance in step with the writer: the
 * classes seen and the next object id. The constructor consumes the header, so the first read
 * after it starts at the body.
 */
#include "formula/document/ArchiveInput.h"

#include <algorithm>

#include "formula/document/ArchiveFormat.h"

namespace tq {

// The header takes 35 bytes: 4 for the signature's length, 22 for its text, 1 for the version, 4
// for the sizes and 4 for the byte order probe.
ArchiveInput::ArchiveInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    if (U32() != archive::kSignature.size())
        Fail("not an archive");
    const std::span<const std::uint8_t> signature = Raw(archive::kSignature.size());
    if (!std::equal(signature.begin(), signature.end(), archive::kSignature.begin()))
        Fail("not an archive");
    if (U8() != archive::kLibraryVersion)
        Fail("another archive version");
    for (std::uint8_t size : archive::kNativeSizes)
        if (U8() != size)
            Fail("another platform's sizes");
    if (I32() != archive::kByteOrderProbe)
        Fail("another byte order");
}

void ArchiveInput::Fail(const char* what) {
    throw ArchiveError(what);
}

// Comparing with what remains, instead of adding to position_, keeps a huge count from wrapping
// round.
void ArchiveInput::Need(std::size_t count) const {
    if (count > Remaining())
        Fail("the archive ends early");
}

std::uint8_t ArchiveInput::U8() {
    Need(1);
    return bytes_[position_++];
}

bool ArchiveInput::Flag() {
    const std::uint8_t value = U8();
    if (value > 1)
        Fail("a flag that is neither 0 nor 1");
    return value != 0;
}

std::int16_t ArchiveInput::I16() {
    Need(2);
    const auto value = static_cast<std::uint16_t>(bytes_[position_] | (bytes_[position_ + 1] << 8));
    position_ += 2;
    return static_cast<std::int16_t>(value);
}

std::int32_t ArchiveInput::I32() {
    return static_cast<std::int32_t>(U32());
}

std::uint32_t ArchiveInput::U32() {
    Need(4);
    std::uint32_t value = 0;
    // The lowest byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(bytes_[position_ + i]) << (8 * i);
    position_ += 4;
    return value;
}

std::string ArchiveInput::Narrow() {
    const std::uint32_t length = U32();
    const std::span<const std::uint8_t> text = Raw(length);
    return std::string(text.begin(), text.end());
}

std::u16string ArchiveInput::Wide() {
    const std::uint32_t length = U32();
    const std::span<const std::uint8_t> units = Raw(std::size_t{length} * 2);
    std::u16string text(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(units[2 * i] | (units[2 * i + 1] << 8));
    return text;
}

std::span<const std::uint8_t> ArchiveInput::Raw(std::size_t count) {
    Need(count);
    const std::span<const std::uint8_t> data = bytes_.subspan(position_, count);
    position_ += count;
    return data;
}

// itemBytes divides, so it must not be 0. With 10 bytes left and items of 4, a count of 2 passes
// and 3 fails.
std::int32_t ArchiveInput::Count(std::size_t itemBytes) {
    const std::int32_t count = I32();
    if (count < 0 || static_cast<std::size_t>(count) > Remaining() / itemBytes)
        Fail("a count beyond the data");
    return count;
}

// The id must be one of the table's: for None, bitset::test throws std::out_of_range, not
// ArchiveError.
void ArchiveInput::Introduce(ArchiveClass id) {
    const auto index = static_cast<std::size_t>(id);
    if (introduced_.test(index))
        return;
    introduced_.set(index);
    if (Flag() != FindArchiveClass(id)->tracked)
        Fail("a class tracked otherwise");
    if (U8() != 0)
        Fail("another class version");
}

std::uint32_t ArchiveInput::NewObjectId() {
    // The first object must carry 0, the next 1; the counter moves on only after a match.
    if (U32() != nextObjectId_)
        Fail("an object id out of sequence");
    return nextObjectId_++;
}

}  // namespace tq
