// The font combo and the files list of the settings pages, on real widgets
// through Qt events, with a fake open-file dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QTest>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "controls/CFilesListBox.h"
#include "controls/CFilesListEdit.h"
#include "controls/CFontCombo.h"
#include "controls/ResourceImages.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Exercises the two settings controls as a user would, with their outside inputs replaced. The
// font combo gets its families from a function the test supplies, or from the installed fonts when
// none is set. The files list is attached to an options snapshot and a fake open-file dialog, and
// it works on both for its whole life. Most list tests go the same way: start editing a row, type
// or browse, let the posted events run, then read the rows back.
void Shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class LibraryTest : public ::testing::Test {
protected:
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
};

using FontComboTest = LibraryTest;

// The flag beside each name says whether the family has outlines. The bitmap family is dropped, so
// the combo's indexes close up and differ from those of the source.
TEST_F(FontComboTest, BitmapOnlyFamiliesLeftOutOutlineFamiliesMarked) {
    CFontCombo combo;
    combo.SetFontSource([] {
        return std::vector<FontFamily>{
            {QStringLiteral("Outline Sans"), true},
            {QStringLiteral("Fixed Bitmap"), false},
            {QStringLiteral("Outline Serif"), true},
        };
    });
    combo.Fill();
    // The loop and the item texts below rely on this count, so a wrong one ends the test here.
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Outline Sans"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Outline Serif"));
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_EQ(combo.KindAt(i), CFontCombo::FontKind::kOutline);
        // Image 1 of bitmap 175: its second 15-pixel cell.
        const QImage mark = combo.itemIcon(i).pixmap(15, 15).toImage();
        const QImage expected = LoadResourceImage(175).copy(15, 0, 15, 15);
        ASSERT_FALSE(mark.isNull());
        // Compares the middle pixel of the 15 x 15 cell, since 7 is the centre of 0 to 14.
        EXPECT_EQ(mark.pixelColor(7, 7), expected.pixelColor(7, 7));
    }
    EXPECT_TRUE(combo.IsFilled());
}

// No source is set, so Fill() takes the fonts of the machine. The test needs at least one
// installed family.
TEST_F(FontComboTest, TheInstalledFamiliesAreAllOutlines) {
    CFontCombo combo;
    combo.Fill();
    ASSERT_GT(combo.count(), 0);
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(combo.itemText(i)))
            << combo.itemText(i).toStdString();
    combo.resize(220, combo.sizeHint().height());
    Shoot(combo, "font_combo");
}

// The second entry equals the name apart from case and wins over the first, which only begins with
// it. Where nothing is equal, as for "Liberation", the first entry with that beginning is taken.
// No match gives -1.
TEST_F(FontComboTest, AnExactNameBeforeAPrefix) {
    CFontCombo combo;
    combo.SetFontSource([] {
        return std::vector<FontFamily>{{QStringLiteral("Liberation Serif Bold"), true},
                                       {QStringLiteral("liberation serif"), true}};
    });
    combo.Fill();
    EXPECT_EQ(combo.FindFamily(QStringLiteral("Liberation Serif")), 1);
    EXPECT_EQ(combo.FindFamily(QStringLiteral("Liberation")), 0);
    EXPECT_EQ(combo.FindFamily(QStringLiteral("Times New Roman")), -1);
    EXPECT_EQ(combo.FindFamily(QString()), -1);
}

// Notes the folder each question starts in. An empty answer stands for a dialog the user
// cancelled.
class FakeOpenDialog final : public OpenFileDialog {
public:
    std::optional<std::u16string> AskOpenPath(const std::u16string& folder) override {
        asked.push_back(folder);
        return answer;
    }
    std::optional<std::u16string> answer;
    std::vector<std::u16string> asked;
};

class FilesListTest : public LibraryTest {
protected:
    FilesListTest() {
        snapshot_.IncludeFiles = {u"/data/a.tqx", u"/data/b.tqx", u"/data/c.tqx"};
        // Shorter than the list of files on purpose: a row without a flag comes up unchecked.
        snapshot_.UseIncludeFiles = {1, 0};  // c has no flag
        snapshot_.DocumentsFolder = u"/home/docs";
        snapshot_.BrowseFromDocumentsFolder = 1;
        list_.resize(360, 160);
        // The list goes on using both objects after this call, so they are declared before it and
        // destroyed after it.
        list_.Attach(snapshot_, dialog_);
        list_.show();
        QApplication::setActiveWindow(&list_);
    }

    // Starts editing row `row` and types `text` over its path.
    CFilesListEdit& Edit(int row, const QString& text) {
        list_.setCurrentRow(row);
        list_.editItem(list_.item(row));
        CFilesListEdit* editor = list_.Editor();
        EXPECT_NE(editor, nullptr);
        // The editor opens with the row's old path, so that is selected first and the typed text
        // replaces it. An empty text types nothing and leaves the old path in place.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        return *editor;
    }

    using Row = CFilesListBox::Row;
    SettingsOptions snapshot_;
    FakeOpenDialog dialog_;
    CFilesListBox list_;
};

TEST_F(FilesListTest, RowsAndCheckBoxesFromTheSnapshot) {
    EXPECT_EQ(list_.Rows(),
              (std::vector<Row>{
                  {u"/data/a.tqx", true}, {u"/data/b.tqx", false}, {u"/data/c.tqx", false}}));
    Shoot(list_, "files_list");
}

// An item view's editor usually drops its text on Escape. Here the text is stored, just as with
// Return.
TEST_F(FilesListTest, EscapeStillStoresTheText) {
    CFilesListEdit& editor = Edit(1, QStringLiteral("/typed/path.tqx"));
    EXPECT_TRUE(list_.BrowseButton().isVisible());
    EXPECT_EQ(editor.geometry(), editor.LabelRect());
    Shoot(list_, "files_list_editing");
    QTest::keyClick(&editor, Qt::Key_Escape);
    // Lets posted events run, so the list is looked at once the editor has closed.
    QApplication::processEvents();
    EXPECT_EQ(list_.Editor(), nullptr);
    EXPECT_FALSE(list_.BrowseButton().isVisible());
    EXPECT_EQ(list_.Rows()[1].path, u"/typed/path.tqx");
}

TEST_F(FilesListTest, BrowseReplacesTheTextOrKeepsTheTypedText) {
    Edit(0, QStringLiteral("/typed"));
    dialog_.answer.reset();
    // A press alone is enough to ask for the file; no release is sent. A cancelled dialog still
    // ends the editing and stores the typed text.
    QTest::mousePress(&list_.BrowseButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(list_.Rows()[0].path, u"/typed");
    EXPECT_EQ(list_.Editor(), nullptr);

    Edit(0, QStringLiteral("/again"));
    dialog_.answer = u"/chosen/file.tqx";
    QTest::mousePress(&list_.BrowseButton(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(list_.Rows()[0].path, u"/chosen/file.tqx");
    // Only the first question starts in the documents folder.
    EXPECT_EQ(dialog_.asked, (std::vector<std::u16string>{u"/home/docs", u""}));
    EXPECT_EQ(snapshot_.BrowseFromDocumentsFolder, 0);
}

// Paths are not checked in any way: a file that does not exist, a folder and a text of 4000
// characters are all stored as they are.
TEST_F(FilesListTest, AnyTypedTextIsKept) {
    const QString long4000(4000, QLatin1Char('x'));
    const QString texts[] = {QStringLiteral("/no/such/file.tqx"), QStringLiteral("/tmp"), long4000};
    for (const QString& text : texts) {
        CFilesListEdit& editor = Edit(2, QString());
        // Sets the text at once instead of sending 4000 key presses.
        editor.setText(text);
        QTest::keyClick(&editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(list_.Rows()[2].path, text.toStdU16String());
    }
    // A text holding a line break, as a paste may bring it.
    list_.item(2)->setText(QStringLiteral("a\nb"));
    EXPECT_EQ(list_.Rows()[2].path, u"a\nb");
    // Only has to get through drawing a row whose text holds a line break.
    list_.grab();
}

// A move past either end changes nothing. A move inside the list swaps two rows with their check
// marks, and the selection follows the moved row, so a second move would carry the same file on.
TEST_F(FilesListTest, MovesStopAtTheEndsAndCarryTheCheckBoxes) {
    list_.setCurrentRow(0);
    list_.MoveSelected(-1);
    EXPECT_EQ(list_.Rows()[0].path, u"/data/a.tqx");
    list_.MoveSelected(1);
    EXPECT_EQ(list_.Rows(),
              (std::vector<Row>{
                  {u"/data/b.tqx", false}, {u"/data/a.tqx", true}, {u"/data/c.tqx", false}}));
    EXPECT_EQ(list_.SelectedRow(), 1);
    list_.setCurrentRow(2);
    list_.MoveSelected(1);
    EXPECT_EQ(list_.Rows()[2].path, u"/data/c.tqx");
    list_.RemoveSelected();
    EXPECT_EQ(list_.count(), 2);
    // With nothing selected, removing leaves the list alone.
    list_.clearSelection();
    list_.RemoveSelected();
    EXPECT_EQ(list_.count(), 2);
}

}  // namespace
}  // namespace tq
