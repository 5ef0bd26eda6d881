// The node-symbol list and its forms dialog, driven through Qt events on the
// real widgets.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <list>
#include <string>

#include "catalogue/NodeSymbol.h"
#include "settings_dialog/CAccordanceDialog.h"
#include "settings_dialog/CSymbolsList.h"
#include "support/CaseRows.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Exercises the symbol list as a live widget: rows, scroll bars, header, selection and editing
// through a modal dialog, and last the joining of line ends and very large texts. The fixture owns
// the entries and gives the list pointers to them, so a test that alters an entry itself calls
// Remeasure before looking at heights. Edits made through a double click need no such call.
// Pictures are saved only when the environment variable names a folder.
void Shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

class SymbolsListTest : public ::testing::Test {
protected:
    SymbolsListTest() {
        page_.resize(420, 320);
        for (int i = 0; i < 3; ++i) {
            // Kinds run from 10 to 12 and commands from 500 to 502, so each entry is distinct and
            // none is refused as a duplicate.
            NodeSymbol& entry = entries_.emplace_back(10 + i, 500 + i, 0, nullptr, -1, u"name");
            entry.SetOutputForm(u"out" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
            entry.SetInputForm(u"in");
            list_.AddItem(&entry);
        }
        page_.show();
    }

    void Click(QPoint at) { QTest::mouseClick(&list_, Qt::LeftButton, Qt::NoModifier, at); }
    // Adds up the real heights of the rows above, as these differ, and goes one pixel into the
    // wanted row. It holds only while the list is not scrolled.
    QPoint RowPoint(int row) const {
        int top = list_.ContentRect().top();
        for (int i = 0; i < row; ++i)
            top += list_.RowHeight(i);
        return QPoint(list_.ContentRect().left() + 20, top + 1);
    }

    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
    QWidget page_;
    // A std::list keeps its elements in place as it grows, which the pointers passed to AddItem
    // depend on; a vector could move them.
    std::list<NodeSymbol> entries_;
    // Declared last, so it is destroyed before the entries it points to and the page it was built
    // on.
    CSymbolsList list_{page_, QRect(10, 10, 400, 300)};
};

TEST_F(SymbolsListTest, AnEntryOfAListedKindAndCommandIsNotAddedTwice) {
    NodeSymbol twin(11, 501, 0, nullptr, -1, u"twin");
    // Kind 11 and command 501 are those of the second entry, so that entry is returned and the
    // twin stays out. The next one differs only in the command, which is enough to be added.
    EXPECT_EQ(list_.AddItem(&twin), &*std::next(entries_.begin()));
    EXPECT_EQ(list_.GetItemCount(), 3);
    NodeSymbol other(11, 502, 0, nullptr, -1, u"other");
    EXPECT_EQ(list_.AddItem(&other), &other);
    EXPECT_EQ(list_.GetItemCount(), 4);
}

TEST_F(SymbolsListTest, OnlyIndexesInsideTheListGiveAnEntry) {
    EXPECT_EQ(list_.GetItem(0), &entries_.front());
    for (int index : {-2, -1, 3, 1000})
        EXPECT_EQ(list_.GetItem(index), nullptr) << index;
    EXPECT_EQ(list_.GetSelectedItem(), nullptr);
}

TEST_F(SymbolsListTest, BarsShowOnlyWhenTheRowsDoNotFit) {
    EXPECT_FALSE(list_.VerticalBar().isVisible());
    EXPECT_FALSE(list_.VerticalBar().isEnabled());
    EXPECT_FALSE(list_.HorizontalBar().isVisible());
    EXPECT_FALSE(list_.HorizontalBar().isEnabled());
    std::u16string tall;
    for (int i = 0; i < 40; ++i)
        tall += u"line\r\n";
    entries_.back().SetInputForm(tall);
    list_.Remeasure();
    EXPECT_GT(list_.TotalHeight(), list_.ContentRect().height());
    EXPECT_TRUE(list_.VerticalBar().isVisible());
    // The range ends where the last row touches the bottom: rows of 700 pixels in a view of 280
    // would give 420.
    EXPECT_EQ(list_.VerticalBar().maximum(), list_.TotalHeight() - list_.ContentRect().height());
}

TEST_F(SymbolsListTest, ThreeInputLinesMakeARowThreeLinesHigh) {
    entries_.front().SetInputForm(u"a\r\nb\r\nc");
    list_.Remeasure();
    EXPECT_GE(list_.RowHeight(0), 3 * QFontMetrics(page_.font()).height());
    // The neighbour stays under two lines, so one tall entry does not raise the height of all
    // rows.
    EXPECT_LT(list_.RowHeight(1), 2 * QFontMetrics(page_.font()).height());
}

TEST_F(SymbolsListTest, ClicksAndKeysMoveTheSelection) {
    Click(RowPoint(1));
    EXPECT_EQ(list_.GetSelectedIndex(), 1);
    QTest::keyClick(&list_, Qt::Key_Down);
    EXPECT_EQ(list_.GetSelectedIndex(), 2);
    // Down on the last row keeps it.
    QTest::keyClick(&list_, Qt::Key_Down);
    EXPECT_EQ(list_.GetSelectedIndex(), 2);
    QTest::keyClick(&list_, Qt::Key_Up);
    EXPECT_EQ(list_.GetSelectedIndex(), 1);
    // Below the last row: no selection.
    Click(QPoint(50, list_.ContentRect().bottom() - 2));
    EXPECT_EQ(list_.GetSelectedIndex(), -1);
    // Without a selection the Up key has no row to start from and must not pick one.
    QTest::keyClick(&list_, Qt::Key_Up);
    EXPECT_EQ(list_.GetSelectedIndex(), -1);
}

TEST_F(SymbolsListTest, DraggingAHeaderDividerRelaysOutTheColumns) {
    QHeaderView& header = list_.Header();
    // The last pixel column of section 2, where the header takes a press as gripping the divider.
    const int divider = header.sectionViewportPosition(2) + header.sectionSize(2) - 1;
    const int y = header.height() / 2;
    QWidget* area = header.viewport();
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(divider, y));
    for (int x = divider + 50; x <= divider + 400; x += 50) {
        // The moves are built by hand to carry the held left button, without which the header
        // would not see a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), area->mapToGlobal(QPointF(x, y)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
    }
    // The range follows while dragging, before the button is let go.
    EXPECT_TRUE(list_.HorizontalBar().isVisible());
    int width = 0;
    for (int i = 0; i < header.count(); ++i)
        width += header.sectionSize(i);
    EXPECT_EQ(list_.HorizontalBar().maximum(), width - list_.ContentRect().width());
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(divider + 400, y));
    Shoot(list_, "symbols_list_wide");
}

TEST_F(SymbolsListTest, ADoubleClickEditsTheRowAndTheFormsTakeEffectAtOnce) {
    Click(RowPoint(0));
    // Queued before the double click, because that call returns only once the modal dialog has
    // closed. The lambda runs inside the dialog's own event loop.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<CAccordanceDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->OutputText(), u"out0");
        EXPECT_EQ(dialog->focusWidget(), &dialog->OutputEdit());
        dialog->OutputEdit().setText(QStringLiteral("new"));
        dialog->InputEdit().setPlainText(QStringLiteral("x\ny\nz"));
        Shoot(*dialog, "accordance_dialog");
        // Sent to the single-line field, where Return confirms the dialog; in the multi-line one
        // it would add a line.
        QTest::keyClick(&dialog->OutputEdit(), Qt::Key_Return);
    });
    QTest::mouseDClick(&list_, Qt::LeftButton, Qt::NoModifier, RowPoint(0));
    EXPECT_EQ(entries_.front().OutputForm(), u"new");
    // The lines go back joined with CR LF, as the form parser expects.
    EXPECT_EQ(entries_.front().InputForm(), u"x\r\ny\r\nz");
    EXPECT_EQ(entries_.front().InputAlternatives().size(), 3u);
    // The row has grown without a call to Remeasure, so the list measures again by itself after an
    // accepted edit.
    EXPECT_GE(list_.RowHeight(0), 3 * QFontMetrics(page_.font()).height());
    Shoot(list_, "symbols_list");
}

TEST_F(SymbolsListTest, ACancelledEditChangesNothing) {
    Click(RowPoint(1));
    // Stands in for the modal dialog. It alters the text and still returns false, so the list must
    // drop what the editor wrote.
    list_.SetFormsEditor([](std::u16string& output, std::u16string&) {
        output = u"ignored";
        return false;
    });
    QTest::mouseDClick(&list_, Qt::LeftButton, Qt::NoModifier, RowPoint(1));
    EXPECT_EQ(std::next(entries_.begin())->OutputForm(), u"out1");
}

struct JoinRow {
    std::u16string in, out;
};
// CR LF counts as one end and is not doubled, two LFs keep the empty line between them, and a lone
// CR at the end is completed too.
const JoinRow kJoinRows[] = {
    {u"", u""},           {u"a", u"a"},           {u"a\nb", u"a\r\nb"},
    {u"a\rb", u"a\r\nb"}, {u"a\r\nb", u"a\r\nb"}, {u"a\n\nb\r", u"a\r\n\r\nb\r\n"},
};

class SymbolsListJoinTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(SymbolsListJoinTest, EveryLineEndBecomesCrLf) {
    const JoinRow& row = kJoinRows[GetParam()];
    EXPECT_EQ(CSymbolsList::JoinedWithCrLf(row.in), row.out);
}

INSTANTIATE_TEST_SUITE_P(Texts, SymbolsListJoinTest, test::Rows(kJoinRows),
                         test::RowNames(kJoinRows, [](const JoinRow& row) { return row.in; }));

// A thousand line ends.
std::u16string ThousandLines() {
    std::u16string lines;
    for (int i = 0; i < 1000; ++i)
        lines += u"\r\n";
    return lines;
}

struct HugeRow {
    std::u16string input;
};
// Three extremes: very many empty lines, one enormously long line, and mixed line ends in a row.
const HugeRow kHugeRows[] = {{ThousandLines()}, {std::u16string(100000, u'x')}, {u"\r\r\n\n"}};

class HugeFormsTest : public SymbolsListTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(HugeFormsTest, HugeFormsAreMeasuredAndDrawn) {
    const HugeRow& row = kHugeRows[GetParam()];
    entries_.front().SetInputForm(row.input);
    list_.Remeasure();
    EXPECT_GT(list_.RowHeight(0), 0);
    const QImage drawn = list_.grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    QTest::keyClick(&list_, Qt::Key_Down);
    // A turn of -120 is one notch towards the user, which scrolls down.
    QWheelEvent wheel(QPointF(20, 40), list_.mapToGlobal(QPointF(20, 40)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list_, &wheel);
    // Whether the rows overflow depends on the text, so the offset must move only where there is
    // something to scroll.
    if (list_.TotalHeight() > list_.ContentRect().height())
        EXPECT_GT(list_.VerticalOffset(), 0);
    else
        EXPECT_EQ(list_.VerticalOffset(), 0);
}

// Rows named by their length: the texts are line ends or a run of one letter.
INSTANTIATE_TEST_SUITE_P(Forms, HugeFormsTest, test::Rows(kHugeRows),
                         test::RowNames(kHugeRows, [](const HugeRow& row) {
                             // The lengths are 2000, 100000 and 4, so the names stay distinct.
                             return "length " + std::to_string(row.input.size());
                         }));

}  // namespace
}  // namespace tq
