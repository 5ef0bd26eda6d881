#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "formula/window/CFormulaWnd.h"
#include "formula/window/ShownWindow.h"
#include "formula/window/WindowFixture.h"

namespace tq {
namespace {

// The window on the screen with one empty formula, the caret in it, and
// the system clipboard emptied.
class ClipboardWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::ShowWithOneEmptyFormula(window_));
        QGuiApplication::clipboard()->clear();
    }
    std::vector<std::u16string> Texts() { return test::FormulaTexts(window_.GetState()); }
    static QString ClipboardText() { return QGuiApplication::clipboard()->text(); }
    static bool HoldsFormulas() {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasFormat(QtClipboard::kFormulasMimeType);
    }

    test::FormulaServices services_;
    CFormulaWnd window_;
};

TEST_F(ClipboardWndTest, EveryClipboardKeyCopiesCutsOrPastes) {
    QTest::keyClicks(&window_, "abc");
    QGuiApplication::clipboard()->setText("hello");
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "hello") << "nothing selected: the clipboard stays";
    EXPECT_FALSE(window_.CanCopy());

    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(window_.CanCopy());
    EXPECT_TRUE(window_.CanCut());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } copies[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}};
    for (const auto& copy : copies) {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&window_, copy.key, copy.modifiers);
        EXPECT_EQ(ClipboardText(), "bc");
        EXPECT_TRUE(HoldsFormulas());
    }
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"abc"}) << "a copy leaves the document";

    QTest::keyClick(&window_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a"});
    EXPECT_TRUE(window_.CanPaste());
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc"})
        << "the own format pasted back: a part goes in as it was";
    QTest::keyClick(&window_, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*bc"});

    QTest::keyClick(&window_, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*b"});
    EXPECT_EQ(ClipboardText(), "c");
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(), std::vector<std::u16string>{u"a*bc*bc"}) << "a cut is one undo step";
}

TEST_F(ClipboardWndTest, TextAndPicturesFromOtherProgramsPaste) {
    QGuiApplication::clipboard()->setText("a\nb");
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}))
        << "pasted into an empty formula, the formulas take its place";
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u" "})) << "and an undo brings it back";
    QTest::keyClick(&window_, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"a", u"b"}));

    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(qRgb(0, 128, 0));
    QGuiApplication::clipboard()->setImage(image);
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
    EXPECT_TRUE(window_.CanPaste());
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    const CFormulaNode* picture = nullptr;
    for (std::int32_t i = 0; i < window_.GetState().GetFormulaCount() && !picture; ++i)
        picture = window_.GetState().GetFormula(i)->FindNodeOfType(NODE_TYPE_PICTURE);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetOwnRect().Width(), 3);
}

TEST_F(ClipboardWndTest, WholeFormulasCopyAsLinesAndPasteBackAsFormulas) {
    QTest::keyClicks(&window_, "a");
    QGuiApplication::clipboard()->setText("b\r\nc");
    QTest::keyClick(&window_, Qt::Key_Home);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"a"}));
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), "b\nc\na");
    QTest::keyClick(&window_, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"a", u"b", u"c", u"a"}));
}

// Whole formulas copied in the program's own form.
TEST_F(ClipboardWndTest, FormulasPastedIntoAnEmptyFormulaLeaveNoneBehind) {
    QTest::keyClicks(&window_, "b");
    QTest::keyClick(&window_, Qt::Key_Return);
    QTest::keyClicks(&window_, "c");
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(HoldsFormulas());
    QTest::keyClick(&window_, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_Return);
    ASSERT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u" "}));
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Texts(), (std::vector<std::u16string>{u"b", u"c", u"b", u"c"}));
}

// An equation is a formula of its own: pasted at the end of a formula, it
// follows that formula rather than going into it.
TEST_F(ClipboardWndTest, ACopiedEquationPastedAtAFormulasEndIsNotNestedInIt) {
    QTest::keyClicks(&window_, "1/7=");
    QTest::keyClick(&window_, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window_, Qt::Key_C, Qt::ControlModifier);
    ASSERT_TRUE(HoldsFormulas());
    QTest::keyClick(&window_, Qt::Key_End);
    QTest::keyClick(&window_, Qt::Key_V, Qt::ControlModifier);
    const FormulaWindowState& state = window_.GetState();
    ASSERT_EQ(state.GetFormulaCount(), 2) << testing::PrintToString(Texts());
    for (std::int32_t i = 0; i < 2; ++i) {
        const NodeRow& row = *state.GetFormula(i)->GetRoot()->GetRows().GetAt(0);
        ASSERT_EQ(row.GetCount(), 1) << "formula " << i;
        EXPECT_EQ(row.GetAt(0)->GetType(), NODE_TYPE_EQUATION) << "formula " << i;
    }
    EXPECT_EQ(Texts()[0], Texts()[1]);
    QTest::keyClick(&window_, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(state.GetFormulaCount(), 1);
}

}  // namespace
}  // namespace tq
