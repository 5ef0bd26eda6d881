#include "formula/document/ArchiveOutput.h"

#include "formula/document/ArchiveFormat.h"

namespace tq {

ArchiveOutput::ArchiveOutput() {
    Narrow(archive::kSignature);
    U8(archive::kLibraryVersion);
    for (std::uint8_t size : archive::kNativeSizes)
        U8(size);
    I32(archive::kByteOrderProbe);
}

void ArchiveOutput::I16(std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    U8(static_cast<std::uint8_t>(bits));
    U8(static_cast<std::uint8_t>(bits >> 8));
}

void ArchiveOutput::I32(std::int32_t value) {
    U32(static_cast<std::uint32_t>(value));
}

void ArchiveOutput::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        U8(static_cast<std::uint8_t>(value >> shift));
}

void ArchiveOutput::Narrow(std::string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void ArchiveOutput::Wide(std::u16string_view text) {
    U32(static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text) {
        U8(static_cast<std::uint8_t>(unit));
        U8(static_cast<std::uint8_t>(unit >> 8));
    }
}

void ArchiveOutput::Raw(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void ArchiveOutput::Introduce(ArchiveClass id) {
    const auto index = static_cast<std::size_t>(id);
    if (introduced_.test(index))
        return;
    introduced_.set(index);
    Flag(FindArchiveClass(id)->tracked);
    U8(0);
}

std::uint32_t ArchiveOutput::NewObjectId() {
    U32(nextObjectId_);
    return nextObjectId_++;
}

}  // namespace tq
