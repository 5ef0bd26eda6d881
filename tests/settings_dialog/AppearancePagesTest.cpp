// The fonts, colours, caret, include and text-form pages in the real
// settings dialog, with fake message boxes, file and colour dialogs.

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "catalogue/CNodeSymbols.h"
#include "controls/CColourPicker.h"
#include "controls/CFilesListBox.h"
#include "controls/CFontCombo.h"
#include "controls/ColourTable.h"
#include "formula/tree/TextPatterns.h"
#include "settings_dialog/CAccordanceDialog.h"
#include "settings_dialog/CAccordancePropertyPage.h"
#include "settings_dialog/CSymbolsList.h"
#include "settings_dialog/SettingsDialogFixture.h"
#include "support/CaseRows.h"

namespace tq {
namespace {

using test::kCaret;
using test::kColours;
using test::kFonts;
using test::kForms;
using test::kInclude;

class AppearancePagesTest : public test::SettingsDialogFixture {
protected:
    // OK belongs to the dialog's own template, 168, and not to a page, so it is looked up in the
    // dialog itself, while Press goes through the page of an item.
    static void Ok(CSettingsDialog& dialog) {
        QTest::mouseClick(&FindControl<QPushButton>(dialog, 168, 1), Qt::LeftButton);
    }
    static void Press(CSettingsDialog& dialog, std::int32_t itemId, std::int32_t button) {
        QTest::mouseClick(&Get<QPushButton>(dialog, itemId, button), Qt::LeftButton);
    }
};

// The id of the edit to change, the text typed into it and the string id of the message that OK
// must then show.
struct FontRow {
    std::int32_t edit;
    const char* text;
    std::int32_t message;
};
// Edit 1021 answers a number too low, one too high and a text that is no number with the same
// message, 236. The edits 1026, 1027 and 1028 share message 296.
constexpr FontRow kFontRows[] = {
    {1021, "0", 236},
    {1021, "101", 236},
    {1021, "x", 236},
    {1022, "0", 238},
    {1023, "0", 239},
    {1028, "0", 296},
    {1028, "-1", 296},
    {1027, "101", 296},
    // Valid sizes and one grouping of 0: the grouping's message.
    {1026, "0", 296},
};

// The parameter is an index into kFontRows.
class FontChecksTest : public AppearancePagesTest,
                       public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FontChecksTest, FontPageChecksInItsOrder) {
    const FontRow& row = kFontRows[GetParam()];
    SCOPED_TRACE(std::to_string(row.edit) + " " + row.text);
    boxes_.shown.clear();
    auto dialog = Open();
    ClickRow(*dialog, kFonts);
    // Only this edit is changed and the others keep their stored values, so the one message
    // counted below can be put down to it.
    Type(Get<QLineEdit>(*dialog, kFonts, row.edit), row.text);
    Ok(*dialog);
    // A refused OK must not accept the dialog, which is why the test ends it with reject.
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].stringId, row.message);
    // Whichever check fails, the text has to name 100, the limit that the rows with 101 go beyond.
    EXPECT_NE(boxes_.shown[0].text.find(u"100"), std::u16string::npos);
    dialog->reject();
}

INSTANTIATE_TEST_SUITE_P(Edits, FontChecksTest, test::Rows(kFontRows),
                         test::RowNames(kFontRows, [](const FontRow& row) {
                             return std::to_string(row.edit) + " " + row.text;
                         }));

TEST_F(AppearancePagesTest, FontPageStoresItsNumbersAndStyle) {
    auto dialog = Open();
    ClickRow(*dialog, kFonts);
    Type(Get<QLineEdit>(*dialog, kFonts, 1021), "14");
    Type(Get<QLineEdit>(*dialog, kFonts, 1022), "9");
    Type(Get<QLineEdit>(*dialog, kFonts, 1028), "4");
    // Read before the click, so the test holds for either start value: the stored flag must be the
    // opposite of what the box showed.
    const bool bold = Get<QAbstractButton>(*dialog, kFonts, 1019).isChecked();
    Click(Get<QAbstractButton>(*dialog, kFonts, 1019));
    Shoot(*dialog, "settings_fonts");
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(settings_->Format.Size, 14);
    EXPECT_EQ(settings_->Format.SubSize, 9);
    EXPECT_EQ(settings_->HexNumberSpacesCount, 4);
    EXPECT_EQ(settings_->Format.Bold, bold ? 0 : 1);
}

TEST_F(AppearancePagesTest, AListedFontIsSelectedAndAnUnlistedOneShownAsSuchAndReplaceable) {
    // A combo filled outside the dialog tells which families this machine has and in which order.
    // The test reads its entries 0 and 1, hence the demand for more than one.
    CFontCombo probe;
    probe.Fill();
    ASSERT_GT(probe.count(), 1);
    const QString listed = probe.itemText(1);
    // Stored in capitals, the name must still select entry 1, so the match ignores case. OK then
    // writes the name back as the list spells it.
    settings_->Format.FontName = listed.toUpper().toStdU16String();
    {
        auto dialog = Open();
        ClickRow(*dialog, kFonts);
        auto& combo = Get<CFontCombo>(*dialog, kFonts, 1025);
        EXPECT_EQ(combo.currentIndex(), 1);
        Ok(*dialog);
        EXPECT_EQ(settings_->Format.FontName, listed.toStdU16String());
    }
    // The default face, which a Debian desktop lacks: named as not
    // installed, live, and kept by OK.
    settings_->Format.FontName = u"Times New Roman";
    // The rest of the test means nothing on a machine that has this family, so it stops here
    // instead of failing later for an unclear reason.
    ASSERT_EQ(probe.FindFamily(QStringLiteral("Times New Roman")), -1)
        << "the test needs a family that is not installed";
    {
        auto dialog = Open();
        ClickRow(*dialog, kFonts);
        auto& combo = Get<CFontCombo>(*dialog, kFonts, 1025);
        EXPECT_TRUE(combo.isEnabled());
        EXPECT_EQ(combo.currentText(), QStringLiteral("Times New Roman (not installed)"));
        // The missing family takes one entry beyond the installed ones.
        EXPECT_EQ(combo.count(), probe.count() + 1);
        Shoot(*dialog, "settings-fonts-not-installed");
        Ok(*dialog);
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // The "(not installed)" in the shown text must stay out of the setting.
        EXPECT_EQ(settings_->Format.FontName, u"Times New Roman");
    }
    // Replaced by an installed family chosen with the keys.
    auto dialog = Open();
    ClickRow(*dialog, kFonts);
    auto& combo = Get<CFontCombo>(*dialog, kFonts, 1025);
    combo.setFocus();
    // One step down from the missing family's entry reaches the first installed one, so that entry
    // stands ahead of the list.
    QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(combo.currentText(), probe.itemText(0));
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(settings_->Format.FontName, probe.itemText(0).toStdU16String());
}

TEST_F(AppearancePagesTest, TheDefaultCellStoresTheDefaultColour) {
    // Any colour but the default would do for the final check; this one is also found among the
    // popup's cells, at index 16.
    settings_->ErrorColor = 0x0000FF;
    // A crafted profile's colour whose high byte is not 0xFF.
    settings_->Format.TextColor = 0x12000000;
    auto dialog = Open();
    ClickRow(*dialog, kColours);
    Shoot(*dialog, "settings_colours");
    auto& picker = Get<CColourPicker>(*dialog, kColours, 1061);
    QTest::mouseClick(&picker, Qt::LeftButton);
    CColourPopup* popup = picker.Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->ChosenCell(), 16);
    Shoot(*popup, "settings_colours_popup");
    // The default cell is located through the popup's own grid, so the test does not depend on its
    // layout.
    const QPoint at = popup->Grid().DefaultRect().center();
    QMouseEvent move(QEvent::MouseMove, at, popup->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The move is sent by hand ahead of the click, so the popup has already seen the pointer over
    // the cell when the button goes down.
    QApplication::sendEvent(popup, &move);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, at);

    auto& text = Get<CColourPicker>(*dialog, kColours, 1010);
    QTest::mouseClick(&text, Qt::LeftButton);
    ASSERT_NE(text.Popup(), nullptr);
    // A colour that matches no cell opens on the custom one.
    EXPECT_EQ(text.Popup()->ChosenCell(), kCustomCell);
    // Escape leaves the popup without a choice. OK must then store the text colour unchanged, high
    // byte included, although its picker was opened.
    QTest::keyClick(text.Popup(), Qt::Key_Escape);

    Ok(*dialog);
    EXPECT_EQ(settings_->ErrorColor, kDefaultColour);
    EXPECT_EQ(settings_->Format.TextColor, 0x12000000u);
}

TEST_F(AppearancePagesTest, TheCaretPageExchangesItsBoxes) {
    // The two settings start with different values, so one pass shows a box being cleared and
    // another being set.
    settings_->ShowMouseCursor = 1;
    settings_->FullRound = 0;
    auto dialog = Open();
    ClickRow(*dialog, kCaret);
    Shoot(*dialog, "settings_caret");
    Click(Get<QAbstractButton>(*dialog, kCaret, 1057));
    Click(Get<QAbstractButton>(*dialog, kCaret, 1170));
    Ok(*dialog);
    EXPECT_EQ(settings_->ShowMouseCursor, 0);
    EXPECT_EQ(settings_->FullRound, 1);
}

// Starts from two include files, both in use, and a documents folder to browse from. The settings
// are written in the constructor because the page has to find them when a test opens the dialog.
class IncludePageTest : public AppearancePagesTest {
protected:
    IncludePageTest() {
        settings_->IncludeFiles = {u"/inc/a.tqx", u"/inc/b.tqx"};
        settings_->UseIncludeFiles = {1, 1};
        settings_->DocumentsFolder = u"/home/docs";
        settings_->BrowseFromDocumentsFolder = 1;
    }
    static CFilesListBox& List(CSettingsDialog& dialog) {
        return Get<CFilesListBox>(dialog, kInclude, 1109);
    }
    using Row = CFilesListBox::Row;
};

TEST_F(IncludePageTest, AddAppendsACheckedRowAndOkStoresTheRows) {
    auto dialog = Open();
    ClickRow(*dialog, kInclude);
    EXPECT_EQ(List(*dialog).Rows(),
              (std::vector<Row>{{u"/inc/a.tqx", true}, {u"/inc/b.tqx", true}}));
    // The fake returns its answer the moment it is asked, so the answer has to be in place before
    // the button is pressed.
    files_.answer = u"/inc/new.tqx";
    Press(*dialog, kInclude, 1024);
    Shoot(*dialog, "settings_include");
    // Uncheck the first row.
    List(*dialog).item(0)->setCheckState(Qt::Unchecked);
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Unchecking a row does not drop it: the file stays in IncludeFiles, and the entry at the same
    // index in UseIncludeFiles becomes 0. The two lists run in parallel, so the added file,
    // checked on arrival, has the third flag.
    EXPECT_EQ(settings_->IncludeFiles,
              (std::vector<std::u16string>{u"/inc/a.tqx", u"/inc/b.tqx", u"/inc/new.tqx"}));
    EXPECT_EQ(settings_->UseIncludeFiles, (std::vector<std::int32_t>{0, 1, 1}));
}

TEST_F(IncludePageTest, UpOnTheFirstRowAndDownOnTheLastDoNothing) {
    auto dialog = Open();
    ClickRow(*dialog, kInclude);
    CFilesListBox& list = List(*dialog);
    list.setCurrentRow(0);
    // Button 1111 moves the selected row up and 1112 moves it down; 1107, used last, removes it.
    Press(*dialog, kInclude, 1111);
    list.setCurrentRow(1);
    Press(*dialog, kInclude, 1112);
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{u"/inc/a.tqx", true}, {u"/inc/b.tqx", true}}));
    // Row 1, b, is still selected after the refused move, so it now goes above a. The selection
    // follows it to row 0, and so the removal below takes b and leaves a.
    Press(*dialog, kInclude, 1111);
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{u"/inc/b.tqx", true}, {u"/inc/a.tqx", true}}));
    EXPECT_EQ(list.SelectedRow(), 0);
    Press(*dialog, kInclude, 1107);
    EXPECT_EQ(list.Rows(), (std::vector<Row>{{u"/inc/a.tqx", true}}));
}

TEST_F(IncludePageTest, OnlyTheFirstAddOfADialogStartsInTheDocumentsFolder) {
    {
        auto dialog = Open();
        ClickRow(*dialog, kInclude);
        // No answer is set, so both requests come back empty and add no row, but the fake still
        // records the folder each was given.
        Press(*dialog, kInclude, 1024);
        Press(*dialog, kInclude, 1024);
        dialog->reject();
    }
    // The second request carries an empty folder name instead of the documents folder.
    EXPECT_EQ(files_.asked, (std::vector<std::u16string>{u"/home/docs", u""}));
    // Dropping these entries lets the last check cover just the next two dialogs, with one request
    // from each.
    files_.asked.clear();
    {
        // After Cancel the next dialog starts there again; after OK not.
        auto dialog = Open();
        ClickRow(*dialog, kInclude);
        Press(*dialog, kInclude, 1024);
        Ok(*dialog);
    }
    auto dialog = Open();
    ClickRow(*dialog, kInclude);
    Press(*dialog, kInclude, 1024);
    EXPECT_EQ(files_.asked, (std::vector<std::u16string>{u"/home/docs", u""}));
}

TEST_F(AppearancePagesTest, TheFormsPageListsTheFifteenStructuresAndEditsTakeEffectAtOnce) {
    // The page edits the entries of this catalogue and not copies, so the test can look at them
    // after the dialog has gone.
    NodeSymbolsRef catalogue;
    auto dialog = Open();
    ClickRow(*dialog, kForms);
    auto& page = static_cast<CAccordancePropertyPage&>(Page(*dialog, kForms));
    CSymbolsList& list = *page.List();
    ASSERT_EQ(list.GetItemCount(), 15);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(list.GetItem(i)->Kind(), CAccordancePropertyPage::kKinds[i]) << i;
    Shoot(*dialog, "settings_forms");

    NodeSymbol* first = list.GetItem(0);
    // The edit outlives the dialog, so the old form is kept here and put back at the end.
    const std::u16string oldInput = first->InputForm();
    // The double click below does not return until the editor it opens is closed. The timer is
    // queued beforehand so that its function runs inside the editor's own event loop, fills it in
    // and closes it.
    QTimer::singleShot(0, [] {
        auto* edit = dynamic_cast<CAccordanceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(edit, nullptr);
        edit->InputEdit().setPlainText(QStringLiteral("frac(#1;#2)\nf2(#1;#2)"));
        // Return in the output box accepts the editor instead of starting a new line.
        QTest::keyClick(&edit->OutputEdit(), Qt::Key_Return);
    });
    int top = list.ContentRect().top();
    // Two pixels below the top of the content lies the first row; it is clicked once to select it
    // and then double-clicked to edit it.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, top + 2));
    QTest::mouseDClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, top + 2));
    // The line break entered as a bare line feed is stored as carriage return and line feed.
    EXPECT_EQ(first->InputForm(), u"frac(#1;#2)\r\nf2(#1;#2)");
    // The catalogue's own entry: in force at once, and after Cancel.
    dialog->reject();
    EXPECT_EQ(catalogue->FindByKind(CAccordancePropertyPage::kKinds[0])->InputForm(),
              u"frac(#1;#2)\r\nf2(#1;#2)");
    catalogue->FindByKind(CAccordancePropertyPage::kKinds[0])->SetInputForm(oldInput);
}

TEST_F(AppearancePagesTest, AfterOkTextConvertsByTheNewInputForm) {
    NodeSymbolsRef catalogue;
    const std::int32_t fraction = CAccordancePropertyPage::kKinds[3];
    const std::u16string oldInput = catalogue->FindByKind(fraction)->InputForm();
    // Builds the patterns from the catalogue as it is at the time of the call, with every node
    // type let in, and gathers the texts of those for the fraction kind from all groups. It has to
    // be called after OK to see the new form.
    const auto patternTexts = [&] {
        std::vector<std::u16string> texts;
        const PatternGroups groups =
            BuildPatternGroups(catalogue->Symbols(), [](FormulaNodeType) { return true; });
        for (const auto& group : groups) {
            for (const TextPattern& pattern : group) {
                if (pattern.kind == static_cast<FormulaNodeType>(fraction))
                    texts.push_back(pattern.text);
            }
        }
        return texts;
    };
    auto dialog = Open();
    ClickRow(*dialog, kForms);
    CSymbolsList& list = *static_cast<CAccordancePropertyPage&>(Page(*dialog, kForms)).List();
    // Stands in for the modal editor, so no timer is needed here. It changes only its second
    // argument, the input form, and returns true to have the edit taken.
    list.SetFormsEditor([](std::u16string&, std::u16string& input) {
        input = u"over(\"1\",\"2\")";
        return true;
    });
    // Rows can differ in height, so the top of row 3 is the sum of the three above it: heights of
    // 20, 20 and 30 would put it 70 below the content's top.
    int top = list.ContentRect().top();
    for (int i = 0; i < 3; ++i)
        top += list.RowHeight(i);
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, top + 2));
    // Makes sure the click hit the intended row before the double click changes its form.
    ASSERT_EQ(list.GetSelectedItem()->Kind(), fraction);
    QTest::mouseDClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(30, top + 2));
    Ok(*dialog);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::vector<std::u16string> texts = patternTexts();
    // The quoted operands leave no text of their own in the pattern, so over("1","2") is looked
    // for as "over(,)".
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"over(,)"), texts.end());
    catalogue->FindByKind(fraction)->SetInputForm(oldInput);
}

}  // namespace
}  // namespace tq
