// Bytes that are not a document this program writes: every one fails with
// the document's error and gives no formula, whatever field it breaks.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ArchiveFixture.h"
#include "formula/nodes/kinds/CPictureFormulaNode.h"
#include "support/CaseRows.h"

namespace tq::test {
namespace {

// Offsets of the worked example's fields (header 35 bytes, framing 19).
constexpr std::size_t kVersionAt = 26;
constexpr std::size_t kLongSizeAt = 28;
constexpr std::size_t kProbeAt = 31;
constexpr std::size_t kTagAt = 39;
// Strings in the framing are a 4-byte length and then the characters. The tag's 4 characters start
// at 35 + 4 = 39, the next length stands at 43, and the version's characters start at 47. They are
// 3, so the count follows at 50.
constexpr std::size_t kFormatVersionAt = 47;
constexpr std::size_t kCountAt = 50;
// The framing ends at 54. The formula's own preamble (2 bytes) and object id (4 bytes) come next,
// which puts the root's class at 60.
constexpr std::size_t kRootClassAt = 60;
// A preamble is two bytes, the tracking flag and then the class version, so the version is the
// second byte after the 2-byte class: 60 + 2 + 1 = 63.
constexpr std::size_t kRootVersionAt = 63;
constexpr std::size_t kRootIdAt = 64;
constexpr std::size_t kRootLevelAt = 74;
constexpr std::size_t kRootRowsAt = 78;
constexpr std::size_t kChildCountAt = 82;
constexpr std::size_t kChildClassAt = 86;
constexpr std::size_t kChildPreambleAt = 88;
constexpr std::size_t kChildIdAt = 90;
constexpr std::size_t kTextLengthAt = 114;
// This is the second of the three flag bytes after the text: 114 + 4 for the length + 2 for "x"
// gives 120, and the next byte is 121. It holds for a text of one character.
constexpr std::size_t kEditableAt = 121;

// Takes `bytes` by value, so the fixture's saved example stays whole for the next use. The size
// never changes and later offsets stay right, but `with` has to end inside `bytes`, because
// std::copy writes without checking.
ByteVector Patched(ByteVector bytes, std::size_t at, const ByteVector& with) {
    std::copy(with.begin(), with.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return bytes;
}

class CraftedInputTest : public ArchiveFixture {
protected:
    // Both examples are saved afresh for each test. The size check guards the offsets above: if
    // the saved form changes length, the test stops here instead of patching the wrong fields.
    void SetUp() override {
        auto formula = TextFormula({u"x"});
        example_ = Save({formula.get()});
        ASSERT_EQ(example_.size(), 127u);
        auto three = TextFormula({u"2", u"3"});
        twoChildren_ = Save({three.get()});
    }

    // Puts the same bytes through both ways in, the document reader that reports an error code and
    // the clipboard reader that throws, so the two cannot differ in what they refuse. `what` names
    // the input in the failure message.
    void ExpectRefused(const ByteVector& bytes, const std::string& what) {
        EXPECT_EQ(ReadFailure(bytes), err::kDocumentUnreadable) << what;
        EXPECT_THROW(ReadClipboardBody(bytes, Factory()), ArchiveError) << what;
    }

    ByteVector example_;
    ByteVector twoChildren_;
};

TEST_F(CraftedInputTest, EveryPrefixOfTheWorkedExample) {
    // The whole example has to read first, so that a refusal in the loop comes from the cut and
    // not from the example. The loop then runs from the empty input up to 126 of the 127 bytes.
    ASSERT_EQ(ReadFailure(example_), 0);
    for (std::size_t length = 0; length < example_.size(); ++length)
        ExpectRefused(ByteVector(example_.begin(), example_.begin() + length),
                      "prefix of " + std::to_string(length));
}

// The documents a crafted input is made from: the worked example, and "2 3"
// with the offset of its second child.
struct Examples {
    // These are references to the fixture's vectors, so an Examples is good for as long as the
    // test object that owns them.
    const ByteVector& example;
    const ByteVector& twoChildren;
    std::size_t secondChild;
};
struct CraftedCase {
    const char* what;
    // A plain function pointer, so the table's lambdas capture nothing and get the saved bytes
    // through the parameter. This lets the table be built before any fixture exists.
    ByteVector (*bytes)(const Examples&);
};
// Each row changes one place in an example that reads, so the refusal belongs to that field. Ids
// run in order of appearance: the formula has 0, the root 1, the first child 2, which is why a
// root id of 2 or a child id of 7 is refused. A class has its preamble at its first use alone, so
// "child referring back to the root" writes a known class and then id 1 directly. The huge counts
// and lengths promise far more than the bytes that follow.
const CraftedCase kHeaderCases[] = {
    {"signature", [](const Examples& e) { return Patched(e.example, 4, Bytes().U8({'S'})); }},
    {"library version 6",
     [](const Examples& e) { return Patched(e.example, kVersionAt, Bytes().U8({6})); }},
    {"library version 4",
     [](const Examples& e) { return Patched(e.example, kVersionAt, Bytes().U8({4})); }},
    {"native size of long",
     [](const Examples& e) { return Patched(e.example, kLongSizeAt, Bytes().U8({8})); }},
    {"byte order",
     [](const Examples& e) {
         // The four bytes of the number 1 with the high byte first, as a machine of the other byte
         // order would write it.
         return Patched(e.example, kProbeAt, Bytes().U8({0, 0, 0, 1}));
     }},
    {"tag", [](const Examples& e) { return Patched(e.example, kTagAt, Bytes().U8({'X'})); }},
    {"format version",
     [](const Examples& e) { return Patched(e.example, kFormatVersionAt, Bytes().U8({'2'})); }},
    {"count 0", [](const Examples& e) { return Patched(e.example, kCountAt, Bytes().I32(0)); }},
    {"count -1", [](const Examples& e) { return Patched(e.example, kCountAt, Bytes().I32(-1)); }},
    {"count 2 with one formula",
     [](const Examples& e) { return Patched(e.example, kCountAt, Bytes().I32(2)); }},
    {"a trailing byte",
     [](const Examples& e) {
         // Everything before the added byte still reads, so this row checks that a document must
         // end where its last formula ends.
         ByteVector trailing = e.example;
         trailing.push_back(0);
         return trailing;
     }},
    {"root of class 20",
     [](const Examples& e) { return Patched(e.example, kRootClassAt, Bytes().I16(20)); }},
    {"root of class 41",
     [](const Examples& e) { return Patched(e.example, kRootClassAt, Bytes().I16(41)); }},
    {"root of class 1",
     [](const Examples& e) { return Patched(e.example, kRootClassAt, Bytes().I16(1)); }},
    {"null root",
     [](const Examples& e) { return Patched(e.example, kRootClassAt, Bytes().I16(-1)); }},
    {"class version 1",
     [](const Examples& e) { return Patched(e.example, kRootVersionAt, Bytes().U8({1})); }},
    {"untracked preamble",
     [](const Examples& e) { return Patched(e.example, kChildPreambleAt, Bytes().U8({0})); }},
    {"ids out of order",
     [](const Examples& e) { return Patched(e.example, kRootIdAt, Bytes().I32(2)); }},
    {"child referring back to the root",
     [](const Examples& e) { return Patched(e.example, kChildClassAt, Bytes().I16(2).I32(1)); }},
    {"child referring back to the formula",
     [](const Examples& e) { return Patched(e.example, kChildClassAt, Bytes().I16(0)); }},
    {"child referring back to its sibling",
     [](const Examples& e) { return Patched(e.twoChildren, e.secondChild + 2, Bytes().I32(2)); }},
    {"size level 3",
     [](const Examples& e) { return Patched(e.example, kRootLevelAt, Bytes().I32(3)); }},
    {"size level -1",
     [](const Examples& e) { return Patched(e.example, kRootLevelAt, Bytes().I32(-1)); }},
    {"too many rows",
     [](const Examples& e) { return Patched(e.example, kRootRowsAt, Bytes().I32(2)); }},
    {"child count -1",
     [](const Examples& e) { return Patched(e.example, kChildCountAt, Bytes().I32(-1)); }},
    {"child count 0x7FFFFFFF",
     [](const Examples& e) { return Patched(e.example, kChildCountAt, Bytes().I32(0x7FFFFFFF)); }},
    {"text length 0x7FFFFFFF",
     [](const Examples& e) { return Patched(e.example, kTextLengthAt, Bytes().I32(0x7FFFFFFF)); }},
    {"a flag byte of 2",
     [](const Examples& e) { return Patched(e.example, kEditableAt, Bytes().U8({2})); }},
    {"a child id ahead",
     [](const Examples& e) { return Patched(e.example, kChildIdAt, Bytes().I32(7)); }},
};

// Takes the examples and ExpectRefused from CraftedInputTest; the parameter is an index into
// kHeaderCases, so each row is a test of its own.
class CraftedHeaderTest : public CraftedInputTest,
                          public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CraftedHeaderTest, HeaderFramingRootStructureCountsAndLengths) {
    // The second child of "2 3" names the first child's object id again.
    const std::size_t secondChild = Find(twoChildren_, Bytes().I16(20).I32(4));
    // A text element uses two ids, so after the root's 1 the first child takes 2 and 3 and the
    // second child starts at 4. Its class 20 was already seen, so the id follows the class with no
    // preamble between, and the table's row can patch it at secondChild + 2.
    ASSERT_NE(secondChild, std::string::npos);
    const CraftedCase& c = kHeaderCases[GetParam()];
    ExpectRefused(c.bytes({example_, twoChildren_, secondChild}), c.what);
}

// The test names come from `what`. GoogleTest needs them to differ within a suite, so a new row
// needs a text of its own.
INSTANTIATE_TEST_SUITE_P(Field, CraftedHeaderTest, test::Rows(kHeaderCases),
                         test::RowNames(kHeaderCases,
                                        [](const CraftedCase& c) { return std::string(c.what); }));

// Each single bit flipped in a document of a result with a unit and a
// picture: the copy reads, and then writes what reads back the same, or is
// refused with the document's error; nothing else happens.
TEST_F(CraftedInputTest, EverySingleBitFlip) {
    auto formula = TextFormula({u"a"});
    CNumberTypeFormulaNode* result = AddEquation(*formula, RESULT_TYPE_REAL);
    // The unit adds a number text and a measure to the document, and the picture below adds pixel
    // data, so the flips also reach fields that the plain text example does not have.
    result->SetUnit(CoeffMeasure<Real>{Real(24, 1), CompoundNumberMeasure(u"m", 2)});
    CFormulaNode* root = formula->GetRoot();
    std::unique_ptr<CFormulaNode> picture = formula->CreateNode(root, NODE_TYPE_PICTURE, 0);
    // One pixel keeps the document short, which matters because the loop reads it once for each of
    // its bits.
    static_cast<CPictureFormulaNode&>(*picture).SetImage(ArgbImage{1, 1, {0x80FF0000}});
    root->GetRows().GetAt(0)->Append(std::move(picture));
    const ByteVector document = Save({formula.get()});

    int read = 0;
    for (std::size_t bit = 0; bit < document.size() * 8; ++bit) {
        ByteVector flipped = document;
        // Bits count from the lowest of each byte: bit 13 is in byte 1 with mask 1 << 5, or 0x20.
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1 << (bit % 8));
        const std::int32_t failure = ReadFailure(flipped);
        ASSERT_TRUE(failure == 0 || failure == err::kDocumentUnreadable) << bit;
        if (failure == 0) {
            ++read;
            // A flipped document that reads need not be written back byte for byte as it came, so
            // `flipped` itself is not compared. What must hold is that the first writing is
            // stable: reading and writing it again gives the same bytes.
            const ByteVector written = Resave(flipped);
            EXPECT_EQ(Resave(written), written) << bit;
        }
    }
    // Without one flip that still reads, the comparison above would never have run and the test
    // would pass without checking it.
    EXPECT_GT(read, 0);
}

// A formula of one picture, and where its width stands.
class CraftedPictureTest : public CraftedInputTest {
protected:
    // Replaces CraftedInputTest's SetUp and does not call it, so example_ and twoChildren_ stay
    // empty here; tests on this fixture work from picture_.
    void SetUp() override {
        auto formula = TextFormula({u"a"});
        CFormulaNode* root = formula->GetRoot();
        std::unique_ptr<CFormulaNode> picture = formula->CreateNode(root, NODE_TYPE_PICTURE, 0);
        static_cast<CPictureFormulaNode&>(*picture).SetImage(ArgbImage{2, 2, {1, 2, 3, 4}});
        root->GetRows().GetAt(0)->Append(std::move(picture));
        picture_ = Save({formula.get()});
        // Searching for width, height and pixel format together makes a chance match on a lone 2
        // unlikely. From the width, the height is 4 bytes on, the format 8 and the stride 12,
        // which are the offsets the rows below patch.
        widthAt_ = Find(picture_, Bytes().I32(2).I32(2).I32(archive::kPixelFormatArgb));
        ASSERT_NE(widthAt_, std::string::npos);
    }
    ByteVector picture_;
    std::size_t widthAt_ = 0;
};

// The saved picture and the offset of its width.
struct PictureExample {
    const ByteVector& picture;
    std::size_t widthAt;
};

// The picture's header up to its width, then 65536 by 65536 pixels and no data.
ByteVector Huge(const ByteVector& picture, std::size_t widthAt) {
    ByteVector huge(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(widthAt));
    Bytes tail;
    // The stride fits the width, 4 bytes a pixel, so the header agrees with itself. The pixels
    // come to 65536 * 65536 = 2^32, which is 0 in 32-bit arithmetic, so a product taken in 32 bits
    // would seem to match the missing data.
    tail.I32(65536).I32(65536).I32(archive::kPixelFormatArgb).I32(4 * 65536);
    huge.insert(huge.end(), tail.Get().begin(), tail.Get().end());
    return huge;
}

struct CraftedPictureCase {
    const char* what;
    ByteVector (*bytes)(const PictureExample&);
};
// The saved picture is 2 by 2 with a stride of 8 and 16 bytes of pixels. A stride of 7 is too
// short for two pixels, and a height of 3 asks for 3 * 8 = 24 bytes.
const CraftedPictureCase kPictureCases[] = {
    {"bad stride",
     [](const PictureExample& p) { return Patched(p.picture, p.widthAt + 12, Bytes().I32(7)); }},
    {"width -1",
     [](const PictureExample& p) {
         // The stride of -4 is 4 times the width of -1, so the two agree with each other and the
         // negative width has to be refused for itself.
         return Patched(p.picture, p.widthAt, Bytes().I32(-1).I32(2).I32(0x26200A).I32(-4));
     }},
    {"another format",
     [](const PictureExample& p) {
         return Patched(p.picture, p.widthAt + 8, Bytes().I32(0x26200B));
     }},
    {"65536 by 65536 with no data",
     [](const PictureExample& p) { return Huge(p.picture, p.widthAt); }},
    {"more pixels than data",
     [](const PictureExample& p) { return Patched(p.picture, p.widthAt + 4, Bytes().I32(3)); }},
};

class CraftedPictureRowsTest : public CraftedPictureTest,
                               public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CraftedPictureRowsTest, BadStrideNegativeWidthAndMissingPixels) {
    // The picture reads as saved, so each refusal comes from the row's change.
    ASSERT_EQ(ReadFailure(picture_), 0);
    const CraftedPictureCase& c = kPictureCases[GetParam()];
    ExpectRefused(c.bytes({picture_, widthAt_}), c.what);
}

INSTANTIATE_TEST_SUITE_P(Field, CraftedPictureRowsTest, test::Rows(kPictureCases),
                         test::RowNames(kPictureCases, [](const CraftedPictureCase& c) {
                             return std::string(c.what);
                         }));

// Collections nested far deeper than a formula may: refused while reading,
// with the stack intact.
TEST_F(CraftedInputTest, HundredThousandNestedCollections) {
    // The bytes are put together by hand, so the test never builds or saves a tree of this depth
    // itself.
    constexpr int kDepth = 100000;
    Bytes bytes;
    bytes.Append(ArchiveHeader()).Append(DocumentFraming(1));
    // The formula with id 0, then the root of class 2 with id 1, size level 0, one row and one
    // child. Each collection in the loop likewise has one row of one child, the next collection.
    bytes.Preamble(true).I32(0).I16(2).Preamble(true).I32(1).Construct(0).I32(1).I32(1);
    std::uint32_t id = 2;
    for (int i = 0; i < kDepth; ++i) {
        bytes.I16(18);
        // A class's preamble stands at its first use alone; the later collections go from the
        // class straight to the id.
        if (i == 0)
            bytes.Preamble(true);
        bytes.I32(id++).Construct(0).I32(1).I32(1);
    }
    // The innermost child is a text element, so the last collection's child count of 1 holds. The
    // ids have reached 100002 by now, and the element takes that one and the next.
    bytes.I16(20).Preamble(true).I32(id).Construct(0).Preamble(true).I32(id + 1);
    bytes.I32(0).Wide(u"x").U8({0, 1, 1});
    // A collection's remaining fields come after its children, so all of them are closed here,
    // once the innermost child is written. The root's last text follows after the loop.
    for (int i = 0; i < kDepth; ++i)
        bytes.Wide(u"").U8({1, 1});
    bytes.Wide(u"");
    ExpectRefused(bytes, "nested collections");
}

// Number texts of a result's unit that do not read whole.
// The result whose saved number a row breaks.
enum class SavedNumber { kReal, kInteger, kRational };

struct NumberTextCase {
    const char* what;
    SavedNumber number;
    // The text to find in the saved document, and below it the text written over it. Patching does
    // not resize, so a `to` as long as `from`, such as "4z" for "42", leaves the fields after it
    // in place.
    std::u16string_view from;
    std::u16string_view to;
};
// U+0130 cut to its low byte is 0x30, the character '0', so a reader that narrowed the text
// without checking would take that row as 2.5. "1/0" is made of good digits and fails on its
// value.
constexpr NumberTextCase kNumberTextCases[] = {
    {"real with a letter", SavedNumber::kReal, u"2.5000000000000000e+00",
     u"2.5000000000000000e+0x"},
    {"real with a NUL", SavedNumber::kReal, u"2.5000000000000000e+00", u"2.5000000000000000e+0\0"},
    {"real beyond 8 bits", SavedNumber::kReal, u"2.5000000000000000e+00",
     u"2.5000000000000000e+0\u0130"},
    {"integer with a letter", SavedNumber::kInteger, u"42", u"4z"},
    {"rational over zero", SavedNumber::kRational, u"1/2", u"1/0"},
};

class NumberTextTest : public CraftedInputTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(NumberTextTest, UnreadableNumberTexts) {
    // Saves a formula whose equation has a result of `type`, after `set` has given that result its
    // unit.
    const auto withUnit = [this](const std::function<void(CNumberTypeFormulaNode&)>& set,
                                 std::int32_t type) {
        auto formula = TextFormula({});
        set(*AddEquation(*formula, type));
        return Save({formula.get()});
    };
    const ByteVector real = withUnit(
        [](CNumberTypeFormulaNode& r) {
            r.SetUnit(CoeffMeasure<Real>{Real(53, 2.5), {}});
        },
        RESULT_TYPE_REAL);
    const ByteVector integer = withUnit(
        [](CNumberTypeFormulaNode& r) {
            r.SetUnit(CoeffMeasure<Integer>{Integer(42), {}});
        },
        RESULT_TYPE_INTEGER);
    const ByteVector rational = withUnit(
        [](CNumberTypeFormulaNode& r) {
            Rational half;
            // ASSERT_TRUE returns from the function it stands in, here the lambda, which therefore
            // has to return void.
            ASSERT_TRUE(half.SetFromText(u"1/2"));
            r.SetUnit(CoeffMeasure<Rational>{half, {}});
        },
        RESULT_TYPE_RATIONAL);
    for (const ByteVector* bytes : {&real, &integer, &rational})
        ASSERT_EQ(ReadFailure(*bytes), 0);

    const auto replaced = [](const ByteVector& bytes, std::u16string_view from,
                             std::u16string_view to) {
        // Wide writes the length before the characters, so the search finds a whole field: "42"
        // does not match inside a longer text.
        const std::size_t at = Find(bytes, Bytes().Wide(from));
        EXPECT_NE(at, std::string::npos);
        return Patched(bytes, at, Bytes().Wide(to));
    };
    const NumberTextCase& c = kNumberTextCases[GetParam()];
    const ByteVector& saved = c.number == SavedNumber::kReal      ? real
                              : c.number == SavedNumber::kInteger ? integer
                                                                  : rational;
    ExpectRefused(replaced(saved, c.from, c.to), c.what);
}

INSTANTIATE_TEST_SUITE_P(Number, NumberTextTest, test::Rows(kNumberTextCases),
                         test::RowNames(kNumberTextCases, [](const NumberTextCase& c) {
                             return std::string(c.what);
                         }));

// MPFR's own texts of NaN and the infinities read whole.
TEST_F(CraftedInputTest, NotANumberAndInfinitiesRead) {
    auto formula = TextFormula({});
    CNumberTypeFormulaNode* result = AddEquation(*formula, RESULT_TYPE_REAL);
    result->SetUnit(CoeffMeasure<Real>{Real(53, 2.5), {}});
    const ByteVector bytes = Save({formula.get()});
    const std::size_t at = Find(bytes, Bytes().Wide(u"2.5000000000000000e+00"));
    ASSERT_NE(at, std::string::npos);
    for (std::u16string_view text : {u"@NaN@", u"-@Inf@"}) {
        // The new texts are shorter than the 22 characters they replace, so the document is
        // rebuilt around the field instead of patched in place.
        ByteVector patched(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        const ByteVector field = Bytes().Wide(text);
        patched.insert(patched.end(), field.begin(), field.end());
        // Skips the old field: 4 bytes of length and 22 characters of 2 bytes, 48 in all.
        patched.insert(patched.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4 + 2 * 22,
                       bytes.end());
        EXPECT_EQ(ReadFailure(patched), 0) << std::string(text.begin(), text.end());
        // The text read as a number is written again as the same text, so the value survives a
        // round trip.
        EXPECT_EQ(Resave(patched), patched);
    }
}

}  // namespace
}  // namespace tq::test
