// The formulas of the formula model's fuzz seeds: each one that passes the
// shape check saves, reads back and saves again to the same bytes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveFixture.h"
#include "CraftedTree.h"
#include "EditSequence.h"
#include "formula/document/ArchiveOutput.h"
#include "formula/document/ArchivedFormula.h"
#include "formula/document/FormulaArchive.h"
#include "formula/tree/FormulaShape.h"

namespace tq::test {
namespace {

std::vector<ByteVector> Seeds(const std::string& target) {
    std::vector<ByteVector> seeds;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TQ_FUZZ_CORPUS) / target)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// The line of a text-formula seed: its first field, a byte per unit (0xFF
// takes the next two as one), the repeat marks dropped.
std::u16string SeedLine(const ByteVector& seed) {
    std::u16string line;
    for (std::size_t i = 0; i < seed.size() && seed[i] != 0x1E; ++i) {
        if (seed[i] == 0x1D)
            continue;
        if (seed[i] == 0xFF && i + 2 < seed.size()) {
            line.push_back(static_cast<char16_t>((seed[i + 1] << 8) | seed[i + 2]));
            i += 2;
        } else {
            line.push_back(seed[i]);
        }
    }
    return line;
}

class SeedRoundTripTest : public ArchiveFixture {
protected:
    // Saved, read and saved again; false when the formula is not sound or
    // holds no element (which the reader refuses).
    bool RoundTrip(CFormulaTree& formula, const std::string& what) {
        if (!formula.GetRoot() || !formula.CheckShapeAsLaidOut().IsSound() ||
            formula.GetRoot()->GetRows().GetAt(0)->GetCount() == 0)
            return false;
        const ByteVector saved = Save({&formula});
        const ByteVector again = Resave(saved);
        EXPECT_EQ(again, saved) << what << Hex(again) << "\nfirst:" << Hex(saved);
        return true;
    }

    // The text seeds' lines that convert into sound formulas, laid out.
    std::vector<std::unique_ptr<CFormulaTree>> SoundTextFormulas() {
        std::vector<std::unique_ptr<CFormulaTree>> formulas;
        for (const ByteVector& seed : Seeds("text_formula")) {
            auto formula = TextFormula({u""});
            formula->BuildPatternGroups();
            if (formula->SetFromText(SeedLine(seed)) == 0 &&
                formula->CheckShapeAsLaidOut().IsSound())
                formulas.push_back(std::move(formula));
        }
        return formulas;
    }
};

TEST_F(SeedRoundTripTest, CraftedTreeSeeds) {
    int sound = 0;
    for (const std::string target : {"formula_crafted_trees", "formula_crafted_sweep"}) {
        int index = 0;
        for (const ByteVector& seed : Seeds(target)) {
            auto formula = NewFormula();
            fuzz::Input in(seed.data(), seed.size());
            fuzz::CraftedTreeReader(in, *formula).Read();
            sound += RoundTrip(*formula, target + " #" + std::to_string(index++)) ? 1 : 0;
        }
    }
    EXPECT_GT(sound, 0);
}

// A reader checks each node as it makes it, in place of a second walk of
// the whole formula: it takes a crafted formula's bytes exactly when the
// formula passes the whole check as laid out (those whose faults its bytes
// cannot carry, ids and links, left out).
TEST_F(SeedRoundTripTest, TheReaderTakesACraftedFormulaExactlyWhenTheShapeCheckDoes) {
    int taken = 0;
    int refused = 0;
    for (const std::string target : {"formula_crafted_trees", "formula_crafted_sweep"}) {
        int index = 0;
        for (const ByteVector& seed : Seeds(target)) {
            const std::string what = target + " #" + std::to_string(index++);
            auto formula = NewFormula();
            fuzz::Input in(seed.data(), seed.size());
            fuzz::CraftedTreeReader(in, *formula).Read();
            switch (formula->CheckShape().fault) {
                case ShapeFault::NoRoot:
                case ShapeFault::SeenTwice:
                case ShapeFault::BadId:
                case ShapeFault::DuplicateId:
                case ShapeFault::WrongTree:
                case ShapeFault::WrongParent:
                case ShapeFault::WrongRowOwner:
                    continue;
                default:
                    break;
            }
            const ByteVector bytes = WriteDocument(std::vector<const CFormulaTree*>{formula.get()});
            const NodeRow* main = formula->GetRoot()->GetRows().GetAt(0);
            const bool sound =
                formula->CheckShapeAsLaidOut().IsSound() && main && main->GetCount() > 0;
            EXPECT_EQ(ReadFailure(bytes) == 0, sound) << what;
            (sound ? taken : refused) += 1;
        }
    }
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(SeedRoundTripTest, TextFormulaSeeds) {
    int sound = 0;
    int index = 0;
    for (const ByteVector& seed : Seeds("text_formula")) {
        auto formula = TextFormula({u""});
        formula->BuildPatternGroups();
        if (formula->SetFromText(SeedLine(seed)) == 0)
            sound += RoundTrip(*formula, "text_formula #" + std::to_string(index)) ? 1 : 0;
        ++index;
    }
    EXPECT_GT(sound, 100);
}

// Each seed's edits made from an empty formula through the window's command
// history, as the edit sequence target makes them.
TEST_F(SeedRoundTripTest, EditSequenceSeeds) {
    // The formulas read back take keys apart from the session's.
    host_.nextKey = fuzz::FormulaSession::kKey + 1;
    int sound = 0;
    int index = 0;
    for (const ByteVector& seed : Seeds("formula_edit_sequences")) {
        fuzz::FormulaSession session(host_);
        fuzz::StartEmpty(session);
        fuzz::Input in(seed.data(), seed.size());
        for (int step = 0; step < fuzz::kMaxEditSteps && !in.AtEnd(); ++step) {
            const std::uint8_t op = in.Byte();
            fuzz::MakeEditStep(session, op, in.Byte());
        }
        sound +=
            RoundTrip(session.Tree(), "formula_edit_sequences #" + std::to_string(index++)) ? 1 : 0;
    }
    EXPECT_GT(sound, 0);
}

// The forms a save keeps of each formula, written each apart from any
// document, joined in either order into a document with classes already
// introduced and ids already counted: the bytes of a direct write.
TEST_F(SeedRoundTripTest, KeptFormsOfEverySeedJoinIntoTheBytesOfADirectWrite) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    const auto keep = [&](std::unique_ptr<CFormulaTree> formula) {
        if (formula->GetRoot() && formula->CheckShapeAsLaidOut().IsSound() &&
            formula->GetRoot()->GetRows().GetAt(0)->GetCount() > 0)
            formulas.push_back(std::move(formula));
    };
    for (const std::string target : {"formula_crafted_trees", "formula_crafted_sweep"})
        for (const ByteVector& seed : Seeds(target)) {
            auto formula = NewFormula();
            fuzz::Input in(seed.data(), seed.size());
            fuzz::CraftedTreeReader(in, *formula).Read();
            keep(std::move(formula));
        }
    for (const ByteVector& seed : Seeds("text_formula")) {
        auto formula = TextFormula({u""});
        formula->BuildPatternGroups();
        if (formula->SetFromText(SeedLine(seed)) == 0)
            keep(std::move(formula));
    }
    ASSERT_GT(formulas.size(), 100u);
    std::vector<std::shared_ptr<const ArchivedFormula>> forms;
    for (const auto& formula : formulas)
        forms.push_back(ArchiveFormula(*formula));
    for (const bool reversed : {false, true}) {
        std::vector<const CFormulaTree*> trees;
        std::vector<std::shared_ptr<const ArchivedFormula>> joined;
        for (std::size_t i = 0; i < formulas.size(); ++i) {
            const std::size_t at = reversed ? formulas.size() - 1 - i : i;
            trees.push_back(formulas[at].get());
            // The formula's own form, kept since it was written.
            joined.push_back(ArchiveFormula(*formulas[at]));
            EXPECT_EQ(joined.back(), forms[at]);
        }
        const ByteVector direct = WriteDocument(trees);
        EXPECT_TRUE(WriteDocument(joined) == direct) << (reversed ? "reversed" : "in order");
        // And the document reads back.
        EXPECT_EQ(ReadDocument(direct, Factory()).size(), formulas.size());
    }
}

// A save's forms written on its writing thread: a formula changed or gone
// before the thread comes to it has its form written first, from the
// formula as it stood when held; one changed after keeps no form; one
// unchanged keeps the form written.
TEST_F(SeedRoundTripTest, DeferredFormsAreTheFormulasAsTheyStoodWhenHeld) {
    const auto fragment = [](const CFormulaTree& formula) {
        ArchiveOutput out{ArchiveOutput::FragmentTag{}};
        WriteFormula(out, formula);
        return out.TakeFragment();
    };
    std::vector<std::unique_ptr<CFormulaTree>> formulas = SoundTextFormulas();
    ASSERT_GT(formulas.size(), 30u);
    std::vector<ArchiveFragment> expected;
    std::vector<CFormulaTree*> held;
    for (const auto& formula : formulas) {
        expected.push_back(fragment(*formula));
        held.push_back(formula.get());
    }
    enum class Fate : std::uint8_t { kUnchanged, kChangedFirst, kGoneFirst, kChangedAfter };
    const auto fate = [](std::size_t i) { return static_cast<Fate>(i % 4); };
    auto forms = std::make_unique<DeferredForms>(held);
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (fate(i) == Fate::kChangedFirst) {
            ASSERT_EQ(formulas[i]->SetFromText(u"7*8"), 0);
        } else if (fate(i) == Fate::kGoneFirst) {
            formulas[i].reset();
        }
    }
    std::thread writer([&] { forms->WriteAll(); });
    writer.join();
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        ASSERT_TRUE(forms->Form(i)) << i;
        EXPECT_TRUE(forms->Form(i)->Fragment() == expected[i]) << i;
        if (fate(i) == Fate::kChangedAfter) {
            ASSERT_EQ(formulas[i]->SetFromText(u"7*9"), 0);
        }
    }
    const std::vector<std::shared_ptr<const ArchivedFormula>> written = [&] {
        std::vector<std::shared_ptr<const ArchivedFormula>> list;
        for (std::size_t i = 0; i < formulas.size(); ++i)
            list.push_back(forms->Form(i));
        return list;
    }();
    forms.reset();
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        if (!formulas[i])
            continue;
        EXPECT_FALSE(formulas[i]->IsHeldForSave()) << i;
        if (fate(i) == Fate::kUnchanged)
            EXPECT_EQ(formulas[i]->GetSavedForm(), written[i]) << i;
        else
            EXPECT_EQ(formulas[i]->GetSavedForm(), nullptr) << i;
    }
}

// A formula left unbuilt with the form it was written as stands for that
// formula: what leaves a formula's nodes alone (a mark that it waits, a
// style applied, hiding it) leaves it unbuilt with its form; the first
// reach of its nodes builds it, and it writes the same bytes and keeps the
// same form; a line refused in its place leaves it as it was.
TEST_F(SeedRoundTripTest, AnUnbuiltFormulaStandsForTheFormulaItsFormWasWrittenFrom) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas = SoundTextFormulas();
    ASSERT_GT(formulas.size(), 30u);
    const std::u16string tooDeep = std::u16string(300, u'(') + u"1";
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        SCOPED_TRACE(i);
        const std::shared_ptr<const ArchivedFormula> form = ArchiveFormula(*formulas[i]);
        const ByteVector expected = Save({formulas[i].get()});
        auto unbuilt = NewFormula();
        unbuilt->DeferBuild(form, &BuildFromSavedForm);
        unbuilt->MarkLayoutPending();
        unbuilt->ApplyStyle();
        unbuilt->SetVisible(0);
        EXPECT_FALSE(unbuilt->IsBuilt());
        EXPECT_TRUE(unbuilt->IsLayoutPending());
        EXPECT_EQ(unbuilt->GetSavedForm(), form);
        if (i % 2 == 0) {
            unbuilt->BuildPatternGroups();
            EXPECT_NE(unbuilt->SetFromText(tooDeep), 0);
        }
        ASSERT_NE(unbuilt->GetRoot(), nullptr);
        EXPECT_TRUE(unbuilt->IsBuilt());
        // A refused line may have let the kept form go; the bytes stay.
        if (i % 2 != 0) {
            EXPECT_EQ(unbuilt->GetSavedForm(), form);
        }
        EXPECT_EQ(Save({unbuilt.get()}), expected);
        EXPECT_TRUE(unbuilt->CheckShape().IsSound());
    }
}

}  // namespace
}  // namespace tq::test
