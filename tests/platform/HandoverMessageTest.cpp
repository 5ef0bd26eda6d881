// The hand-over message read from bytes: every malformed message refused
// for its reason, every valid one round-tripping its path, whole and as a
// connection's reader takes it in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/HandoverMessage.h"
#include "platform/HandoverReader.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Eight bytes, the kind and then the number of UTF-16 units, each lowest byte first: Header(1, 6)
// is 01 00 00 00 06 00 00 00.
Bytes Header(std::uint32_t kind, std::uint32_t units) {
    Bytes out;
    for (const std::uint32_t value : {kind, units})
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(value >> shift));
    return out;
}

// The header and the units as given, little-endian.
Bytes Message(std::uint32_t kind, std::uint32_t units, const std::u16string& text) {
    // The count is taken as given and not checked against the text, which lets a row claim more or
    // fewer units than it sends.
    Bytes out = Header(kind, units);
    for (const char16_t unit : text) {
        // The low byte goes first, so the slash is sent as 2F 00.
        out.push_back(static_cast<std::uint8_t>(unit));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return out;
}

// The well-formed case: kind 1 and the text's true length.
Bytes Message(const std::u16string& text) {
    return Message(1, static_cast<std::uint32_t>(text.size()), text);
}

// The header still announces 6 units, so the message proper ends after 8 + 12 = 20 bytes and the
// rest is surplus.
Bytes OneMegabyte() {
    Bytes oneMegabyte = Message(u"/a.tqx");
    oneMegabyte.resize(1 << 20, 'x');
    return oneMegabyte;
}

// 21 bytes: the text can no longer be split into whole units.
Bytes OddByteCount() {
    Bytes odd = Message(u"/a.tqx");
    odd.push_back(0);
    return odd;
}

struct RefusalCase {
    const char* what;
    Bytes bytes;
    HandoverRefusal refusal;
};

// Several rows break more than one rule and so fix which reason wins. Lengths over the limit are
// refused as too long although the data is short as well, and 21 bytes are an odd count before
// they are trailing data. Five bytes, though odd, are merely incomplete, since the header is not
// whole. The NUL rows pass their length explicitly because a plain literal would end at the first
// NUL.
const RefusalCase kRefusalCases[] = {
    {"nothing", {}, HandoverRefusal::kIncomplete},
    {"half a header", {1, 0, 0, 0, 6}, HandoverRefusal::kIncomplete},
    {"kind 0", Message(0, 6, u"/a.tqx"), HandoverRefusal::kWrongKind},
    {"kind 2", Message(2, 6, u"/a.tqx"), HandoverRefusal::kWrongKind},
    {"length beyond the data", Message(1, 7, u"/a.tqx"), HandoverRefusal::kIncomplete},
    {"length near 2^31", Message(1, 0x7FFFFFFF, u"/a.tqx"), HandoverRefusal::kTooLong},
    {"length 2^32-1", Message(1, 0xFFFFFFFF, u"/a.tqx"), HandoverRefusal::kTooLong},
    {"one unit over the limit", Message(1, 32769, u""), HandoverRefusal::kTooLong},
    {"an odd byte count", OddByteCount(), HandoverRefusal::kOddByteCount},
    {"data beyond the length", Message(1, 2, u"/a.tqx"), HandoverRefusal::kTrailingData},
    {"1 MB of data", OneMegabyte(), HandoverRefusal::kTrailingData},
    {"embedded NUL", Message(std::u16string(u"/a\0b", 4)), HandoverRefusal::kEmbeddedNul},
    {"NUL at the end", Message(std::u16string(u"/a\0", 3)), HandoverRefusal::kEmbeddedNul},
    {"lone high surrogate", Message(u"/a\xD83D"), HandoverRefusal::kLoneSurrogate},
    {"high then no low", Message(u"/\xD83Dx"), HandoverRefusal::kLoneSurrogate},
    {"lone low surrogate", Message(u"/\xDE00x"), HandoverRefusal::kLoneSurrogate},
    {"reversed pair", Message(u"/\xDE00\xD83D"), HandoverRefusal::kLoneSurrogate},
    {"empty path", Message(u""), HandoverRefusal::kNotAbsolute},
    {"relative path", Message(u"a.tqx"), HandoverRefusal::kNotAbsolute},
};

class HandoverRefusalTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(HandoverRefusalTest, MalformedMessagesAreRefusedForTheirReason) {
    const RefusalCase& c = kRefusalCases[GetParam()];
    const HandoverResult result = ParseHandoverMessage(c.bytes);
    ASSERT_TRUE(std::holds_alternative<HandoverRefusal>(result)) << c.what;
    // Names are compared so that a failure prints words; the std::string on one side makes it a
    // comparison of text.
    EXPECT_EQ(HandoverRefusalName(std::get<HandoverRefusal>(result)),
              std::string(HandoverRefusalName(c.refusal)))
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Messages, HandoverRefusalTest, test::Rows(kRefusalCases),
                         test::RowNames(kRefusalCases,
                                        [](const RefusalCase& c) { return std::string(c.what); }));

TEST(HandoverMessageTest, ValidPathsRoundTripWholeAndAreNotTakenEarly) {
    // Exactly at the limit, which is still allowed; the slash makes it an absolute path.
    std::u16string longest(kMaxHandoverPathUnits, u'x');
    longest[0] = u'/';
    const std::u16string paths[] = {
        u"/",
        u"/home/user/doc.tqx",
        u"/tmp/caf\u00E9 \u4E2D\u6587.tqx",
        u"/tmp/\U0001F600\U00010000\U0010FFFF.tqx",  // outside the BMP: pairs
        u"/a\uFFFF\uE000",
        longest,
    };
    for (const std::u16string& path : paths) {
        // The encoder is held against the bytes built in this test, so an error shared by encoder
        // and parser cannot pass as a round trip.
        const Bytes bytes = EncodeHandoverMessage(path);
        EXPECT_EQ(bytes, Message(path));
        const HandoverResult result = ParseHandoverMessage(bytes);
        // The streamed text is evaluated only on failure, when the result does hold a refusal.
        ASSERT_TRUE(std::holds_alternative<std::u16string>(result))
            << HandoverRefusalName(std::get<HandoverRefusal>(result));
        EXPECT_EQ(std::get<std::u16string>(result), path);
        EXPECT_FALSE(HandoverMessageNeedsMore(bytes));
        // A reader that has part of it waits; with the rest it is done.
        for (const std::size_t cut : {std::size_t{0}, std::size_t{5}, bytes.size() - 1})
            EXPECT_TRUE(HandoverMessageNeedsMore(std::span(bytes).first(cut))) << cut;
    }
}

TEST(HandoverMessageTest, AReaderStopsWaitingAsSoonAsAMessageCannotBeValid) {
    // Only two of the six units announced are there, yet the wrong kind settles the matter.
    EXPECT_FALSE(HandoverMessageNeedsMore(Message(2, 6, u"/a")));
    // The header alone is enough to refuse an excessive length, before any of its data arrives.
    EXPECT_FALSE(HandoverMessageNeedsMore(Header(1, 0x7FFFFFFF)));
    // The same bare header with an allowed length has to wait.
    EXPECT_TRUE(HandoverMessageNeedsMore(Header(1, 6)));
    // 8 bytes of header and 32768 units of two bytes make 65544.
    EXPECT_LE(kMaxHandoverMessageBytes, std::size_t{65544});
}

// What a reader gives for `bytes` sent in pieces of `piece` bytes, the peer
// closing after `sent` of them.
std::optional<HandoverResult> ReadInPieces(const Bytes& bytes, std::size_t piece,
                                           std::size_t sent) {
    // The last piece is cut to what is left: 7 bytes in pieces of 3 go as 3, 3 and 1. Feeding
    // stops early once the reader is done.
    HandoverReader reader;
    for (std::size_t at = 0; at < sent && !reader.Done(); at += piece)
        reader.Take(std::span(bytes).subspan(at, std::min(piece, sent - at)));
    // Closing settles a message that is still unfinished, so a result is there to return.
    reader.Close();
    return reader.Result();
}

TEST(HandoverMessageTest, AReaderGivesTheMessagesPathHoweverItIsCut) {
    const std::u16string path = u"/tmp/caf\u00E9 \U0001F600.tqx";
    const Bytes message = Message(path);
    // Every piece size from single bytes to the whole message, so cuts fall inside the header,
    // inside units and between the halves of the surrogate pair.
    for (std::size_t piece = 1; piece <= message.size(); ++piece) {
        EXPECT_EQ(ReadInPieces(message, piece, message.size()), HandoverResult(path)) << piece;
        // Closed before its end: refused, whatever came.
        for (const std::size_t sent : {std::size_t{0}, std::size_t{7}, message.size() - 1}) {
            const auto result = ReadInPieces(message, piece, sent);
            ASSERT_TRUE(result.has_value());
            EXPECT_TRUE(std::holds_alternative<HandoverRefusal>(*result)) << piece << ' ' << sent;
        }
    }
    // More in the piece that ends it can not be part of it.
    Bytes longer = message;
    // One whole unit more keeps the byte count even, so the reason is trailing data and not an odd
    // count.
    longer.insert(longer.end(), {'x', 0});
    // Sent as one piece: in smaller ones the reader could be done before the surplus arrived.
    EXPECT_EQ(ReadInPieces(longer, longer.size(), longer.size()),
              HandoverResult(HandoverRefusal::kTrailingData));
}

TEST(HandoverMessageTest, AReaderStopsAtTheLongestMessageOrWhenTimeRunsOut) {
    HandoverReader flood;
    // The longest allowed length makes the reader wait for as much data as it ever will.
    const Bytes header = Header(1, kMaxHandoverPathUnits);
    flood.Take(header);
    const Bytes junk(1 << 20, 'x');
    // Ends only if the reader calls itself done; one that went on accepting would hang here.
    while (!flood.Done())
        flood.Take(junk);
    // One byte beyond the longest message is kept, enough to show that there was too much; the
    // rest of the megabyte is dropped.
    EXPECT_EQ(flood.Taken().size(), kMaxHandoverMessageBytes + 1);
    ASSERT_TRUE(flood.Result().has_value());
    EXPECT_TRUE(std::holds_alternative<HandoverRefusal>(*flood.Result()));
    EXPECT_EQ(flood.Room(), 0u);

    HandoverReader silent;
    EXPECT_FALSE(silent.Result().has_value());
    // Three units are announced and none follow, so only the clock can end the wait.
    silent.Take(Header(1, 3));
    EXPECT_FALSE(silent.Done());
    silent.Expire();
    EXPECT_EQ(silent.Result(), HandoverResult(HandoverRefusal::kIncomplete));
    // Nothing later changes a finished reader's mind.
    silent.Take(Message(u"/a"));
    silent.Close();
    // Neither the late bytes nor the close replaces the result that Expire settled.
    EXPECT_EQ(silent.Result(), HandoverResult(HandoverRefusal::kIncomplete));
}

}  // namespace
}  // namespace tq
