// The values documents the program ships, read as a window reads include
// files: every unit and constant against Debian's `units` (the expected
// values are written by tools/gen_units_expected.py from the tables of
// data/values), where a shipped name is read from (the user's values folder
// first), and a damaged or missing shipped document.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CCalcEngine.h"
#include "engine/ParserExpression.h"
#include "formula/FormulaFakes.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/WindowDocument.h"
#include "formula/window/WindowFixture.h"
#include "numbers/Rational.h"
#include "numbers/Real.h"
#include "platform/SystemFolders.h"
#include "settings/ShippedValues.h"
#include "support/RecordedBoxes.h"
#include "text/StringHelpers.h"

namespace tq {
namespace {

namespace fs = std::filesystem;

// One row per shipped name. The value is compared as a Real within a relative tolerance and, where
// exact is set, a second time as a Rational that must match to the last digit.
struct Expected {
    std::u16string_view name;
    const char* value;  // the reference's shortest decimal
    const char* units;  // its base units, e.g. "kg^1 m^2 s^-2"
    int digits;         // significant digits that must agree
    bool exact;         // the Rational value must equal it
};

constexpr Expected kExpected[] = {
#include "ShippedValuesExpected.inc"
#include "engine/EngineMessages.h"
};

std::string Narrow(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// "kg^1 m^2 s^-2" as powers by name.
std::map<std::string, int> ParseUnits(const std::string& text) {
    // Each token must hold a caret. Without one, find returns npos, npos + 1 wraps to 0 and
    // std::stoi throws on the unit's name. The example above gives kg 1, m 2, s -2.
    std::map<std::string, int> powers;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        const auto caret = token.find('^');
        powers[token.substr(0, caret)] = std::stoi(token.substr(caret + 1));
    }
    return powers;
}

// The reference treats angles as numbers.
std::map<std::string, int> Powers(const CompoundNumberMeasure& measure) {
    std::map<std::string, int> powers;
    for (std::size_t i = 0; i < measure.GetCount(); ++i) {
        const std::string name = Narrow(measure[i].name);
        // Zero powers are dropped as well, so that the map equals one from ParseUnits, which holds
        // only what the reference lists. An angle alone therefore gives an empty map.
        if (name != "rad" && name != "sr" && measure[i].power != 0)
            powers[name] = measure[i].power;
    }
    return powers;
}

class ShippedValuesTest : public ::testing::Test {
protected:
    ShippedValuesTest() {
        // The worker waits this long after a submission before it evaluates.
        services_.settings->AutoCalcDelay = 1;
        // Boxes are recorded in shown_ instead of appearing, so a test can count them and read
        // their text.
        window_.SetMessageBoxes(std::make_unique<test::RecordedWholeBoxes>(shown_));
        // Taken now, because RegisterShipped later points InstallDir at another folder.
        installValues_ = fs::path(Narrow(services_.settings->InstallDir)) / "values";
    }

    // The shipped documents as a first start registers them, read from
    // `install`, an install folder's "values".
    void RegisterShipped(const fs::path& install) {
        ASSERT_EQ(install.filename(), "values");
        // InstallDir is the parent of "values" and ends in a slash: for ".../install/values" it
        // becomes ".../install/".
        services_.settings->InstallDir = install.parent_path().u16string() + u"/";
        // Both lists are emptied together, since an entry of one belongs to the entry at the same
        // index of the other. A second call in one test then starts as afresh as the first.
        services_.settings->IncludeFiles.clear();
        services_.settings->UseIncludeFiles.clear();
        RegisterShippedValues(services_.settings->IncludeFiles,
                              services_.settings->UseIncludeFiles);
    }
    // The window hands out its engine by a more general type; the name lookups used here need
    // CCalcEngine. The cast to a reference throws if the engine is another kind.
    CCalcEngine& Engine() { return dynamic_cast<CCalcEngine&>(window_.GetEngine()); }

    // The text evaluated below the document, as the number type; the record
    // once the worker has stored it.
    ParserExpression Evaluate(const std::u16string& text, NumberType type) {
        const std::int32_t formula = window_.GetFormula(0)->GetKey();
        // A new node id for each call keeps the record of an earlier evaluation from being taken
        // for this one.
        const std::int32_t node = ++nextNode_;
        // Notices of earlier evaluations go first, or the wait below could end on one of them.
        messages_.Take();
        const ParserExpression expression(window_.GetEngineWindow(), formula, node,
                                          EXPRESSION_RESULT, type, ParserString(text, 1), kDigits,
                                          kNotationDecimal, ANGLE_RADIANS);
        window_.GetEngine().Submit(expression);
        window_.GetEngine().AnnounceFormulas({formula});
        // The engine is asked only between waits: the worker posts under
        // its table lock.
        ParserExpression result;
        // The record is asked for before each wait, so a result stored early is found without
        // needing its notice. A notice names only the formula, not the node, so it may belong to
        // another record; the loop then asks again.
        for (;;) {
            if (window_.GetEngine().GetResult(expression.GetKey(), result) && result.IsDone())
                break;
            const auto stored = messages_.WaitFor([&](const WindowMessage& m) {
                return m.id == WM_FORMULA_RESULT && m.wParam == static_cast<WParam>(formula) &&
                       DecodeFormulaResult(m.lParam).stored;
            });
            if (!stored) {
                // A wait that runs out fails the test but does not stop it: the caller still gets
                // a record, which may not be done.
                ADD_FAILURE() << "nothing stored for " << Narrow(text);
                break;
            }
            // Without this the same notice would satisfy the next wait at once, and the loop would
            // spin.
            messages_.Take();
        }
        return result;
    }
    // A document of definitions, written through a save of another window.
    void WriteDefinitions(const fs::path& file, std::initializer_list<std::u16string_view> names) {
        // The save is given a path whose folders may not exist yet, so they are made first.
        fs::create_directories(file.parent_path());
        gfx::FakeTextMetrics metrics;
        RecordingMessageTarget messages;
        // Nothing is evaluated here, so the writer runs without a worker. Its messages and metrics
        // are locals declared before it and so outlive it.
        FormulaWindowState writer(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
        for (std::u16string_view name : names)
            test::AppendStructure(writer, NODE_TYPE_ASSIGNMENT, {name, u"5"});
        WindowDocument document(writer);
        std::u16string path = file.u16string();
        ASSERT_TRUE(document.SaveDocument(path));
    }
    bool Knows(std::u16string_view name) { return Engine().IsVariableName(name, 0); }

    static constexpr std::int32_t kDigits = 20;

    test::FormulaServices services_;
    gfx::FakeTextMetrics metrics_;
    RecordingMessageTarget messages_;
    // Takes messages_ and metrics_ in its constructor, so both must be declared above it;
    // document_ in turn needs this window.
    FormulaWindowState window_{messages_.Handle(), metrics_, CalcServiceRef::Worker::kStarted};
    WindowDocument document_{window_};
    std::vector<WindowMessageBox> shown_;
    fs::path installValues_;
    std::int32_t nextNode_ = 1000;
    test::TempDir dir_;
};

TEST_F(ShippedValuesTest, TheBuiltDocumentsAreTheOnesRegistered) {
    std::set<fs::path> built;
    for (const auto& entry : fs::recursive_directory_iterator(installValues_))
        if (entry.is_regular_file())
            built.insert(entry.path().lexically_relative(installValues_));
    std::set<fs::path> registered;
    for (std::u16string_view document : ShippedValuesDocuments())
        registered.insert(fs::path(Narrow(document)));
    // Comparing whole sets catches both a built file nobody registers and a registered name that
    // was not built. The relative paths make the two comparable.
    EXPECT_EQ(built, registered);
}

TEST_F(ShippedValuesTest, EveryUnitAndConstantAgreesWithTheReference) {
    RegisterShipped(installValues_);
    document_.OpenInitialDocument(u"");
    // A box here would mean that a shipped document could not be read, and the rows below would
    // then fail for that reason.
    ASSERT_TRUE(shown_.empty()) << Narrow(shown_.front().text);
    ASSERT_GT(window_.GetIncludeCount(), 0);

    for (const Expected& e : kExpected) {
        SCOPED_TRACE(Narrow(e.name));
        ParserExpression real = Evaluate(std::u16string(e.name), NUMBER_TYPE_REAL);
        ASSERT_FALSE(real.IsFailed()) << "error " << real.GetError().Code();
        const Real value = real.GetRealValue(kDigits);
        const long double ours = std::strtold(Narrow(value.ToText()).c_str(), nullptr);
        const long double reference = std::strtold(e.value, nullptr);
        // The tolerance is relative, five units in the last digit that must agree: with 6 digits
        // and a reference of 1000 it is 1000 * 5 * 0.000001 = 0.005.
        EXPECT_LE(std::fabs(ours - reference),
                  std::fabs(reference) * 5 * std::pow(10.0L, -e.digits))
            << "ours " << Narrow(value.ToText()) << ", the reference " << e.value;
        EXPECT_EQ(Powers(value.GetMeasure()), ParseUnits(e.units));

        if (!e.exact)
            continue;
        ParserExpression rational = Evaluate(std::u16string(e.name), NUMBER_TYPE_RATIONAL);
        ASSERT_FALSE(rational.IsFailed()) << "error " << rational.GetError().Code();
        Rational expected;
        ASSERT_TRUE(expected.SetFromText(Utf8ToUtf16(e.value)));
        // The reference's decimal is read as a Rational too, so no rounding to binary comes
        // between the two texts.
        EXPECT_EQ(Narrow(rational.GetRationalValue(0).ToText()), Narrow(expected.ToText()))
            << "the reference " << e.value;
    }
}

TEST_F(ShippedValuesTest, AUsersFileOfTheSameNameTakesTheShippedOnesPlace) {
    const fs::path install = dir_.Path() / "install" / "values";
    const fs::path shipped = install / "Units" / "SI.tqx";
    WriteDefinitions(shipped, {u"fromShipped"});
    const fs::path own = *UserValuesFolder() / "Units" / "SI.tqx";
    WriteDefinitions(own, {u"fromUser"});
    RegisterShipped(install);

    document_.NewDocument();
    EXPECT_TRUE(Knows(u"fromUser"));
    EXPECT_FALSE(Knows(u"fromShipped"));
    // The one definition in the user's file is linked under that file's own path, not under the
    // shipped one's.
    EXPECT_EQ(document_.GetLinkedKeys(own.u16string()).size(), 1u);

    // Moving the install folder keeps the entry: it names no install path.
    const fs::path moved = dir_.Path() / "moved" / "values";
    // A rename makes no folders, so the new parent must exist beforehand.
    fs::create_directories(moved.parent_path());
    fs::rename(install, moved);
    // With the user's file gone, the lookup falls through to the shipped document.
    fs::remove(own);
    RegisterShipped(moved);
    document_.NewDocument();
    EXPECT_TRUE(Knows(u"fromShipped"));
    EXPECT_FALSE(Knows(u"fromUser"));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(ShippedValuesTest, ADamagedShippedDocumentIsReportedOnceAndTheRestRead) {
    const fs::path install = dir_.Path() / "install" / "values";
    fs::create_directories(install / "Units");
    std::ofstream(install / "Units" / "SI.tqx") << "not a document";
    // A valid shipped document beside the damaged one, and below a user's file listed after both,
    // show that reading goes on past the failure.
    WriteDefinitions(install / "Units" / "Prefixed.tqx", {u"afterDamaged"});
    const fs::path users = dir_.Path() / "users.tqx";
    WriteDefinitions(users, {u"usersOwn"});
    RegisterShipped(install);
    services_.settings->IncludeFiles.push_back(users.u16string());
    services_.settings->UseIncludeFiles.push_back(1);

    document_.OpenInitialDocument(u"");
    // Registered documents that are absent from this folder bring no box, so the single one
    // belongs to the damaged file.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].stringId, WindowDocument::kShippedValuesFailedText);
    EXPECT_NE(shown_[0].text.find((install / "Units" / "SI.tqx").u16string()),
              std::u16string::npos);
    EXPECT_TRUE(Knows(u"afterDamaged"));
    EXPECT_TRUE(Knows(u"usersOwn"));

    // The include files are read again for a new document: the good definitions are back, but no
    // second box appears.
    document_.NewDocument();
    EXPECT_EQ(shown_.size(), 1u) << "reported at start-up only";
    EXPECT_TRUE(Knows(u"afterDamaged"));
}

TEST_F(ShippedValuesTest, AMissingValuesFolderStartsWithoutShippedUnitsAndQuietly) {
    RegisterShipped(dir_.Path() / "no such folder" / "values");
    document_.OpenInitialDocument(u"");
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(window_.GetIncludeCount(), 0);
    EXPECT_FALSE(Engine().IsUnitName(u"km", 0));

    // A named pipe in a document's place is never opened: it would block.
    const fs::path install = dir_.Path() / "values";
    fs::create_directories(install / "Units");
    ASSERT_EQ(mkfifo((install / "Units" / "SI.tqx").c_str(), 0600), 0);
    RegisterShipped(install);
    document_.NewDocument();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(window_.GetIncludeCount(), 0);
}

}  // namespace
}  // namespace tq
