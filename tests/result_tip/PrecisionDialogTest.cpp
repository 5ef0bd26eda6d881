// The precision dialog from its template: what OK takes and what it keeps
// open with a message.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/DialogTemplate.h"
#include "result_tip/CResultPrecisionDialog.h"
#include "settings/ScopedUserConfig.h"
#include "support/WidgetInset.h"

namespace tq {
namespace {

// Records the boxes instead of showing them, so no modal box halts a test and the string id of
// each message can be checked.
class RecordedBoxes final : public MessageBoxes {
public:
    void Show(const WindowMessageBox& box) override { shown.push_back(box); }
    std::vector<WindowMessageBox> shown;
};

class PrecisionDialogTest : public ::testing::Test {
protected:
    test::ScopedUserConfig config_;
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
    RecordedBoxes boxes_;
};

TEST_F(PrecisionDialogTest, TheTemplateGivesTheEditTheArrowsAndTheButtons) {
    CResultPrecisionDialog dialog(12, boxes_);
    EXPECT_EQ(dialog.Edit().text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.Spin().Lower(), 1);
    EXPECT_EQ(dialog.Spin().Upper(), 100);
    EXPECT_NE(FindControlById(dialog, 1), nullptr);
    EXPECT_NE(FindControlById(dialog, 2), nullptr);
    EXPECT_FALSE(dialog.windowTitle().isEmpty());
    try {
        // Asking for the edit's id as a QPushButton must throw, and the error text must name both
        // numbers passed in.
        FindControl<QPushButton>(dialog, 180, 1058);
        ADD_FAILURE() << "the edit is no button";
    } catch (const DialogTemplateError& error) {
        EXPECT_NE(std::string(error.what()).find("180"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("1058"), std::string::npos);
    }
    QWidget parent;
    EXPECT_THROW(LoadDialogTemplate(99999, parent), DialogTemplateError);
}

TEST_F(PrecisionDialogTest, ItsControlsStandTheStylesMarginInsideIt) {
    CResultPrecisionDialog dialog(12, boxes_);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        dialog.grab().save(QString::fromUtf8(folder) + "/precision-dialog.png");
    EXPECT_GE(test::SmallestInset(dialog), test::StyleMargin(dialog));
}

TEST_F(PrecisionDialogTest, OkTakesOneToAHundredAndKeepsTheDialogOpenOtherwise) {
    struct Case {
        const char16_t* typed;
        std::int32_t message;  // 0: accepted
    };
    // Whole numbers outside 1 to 100 give message 248, even 99999999999, which does not fit 32
    // bits. Text that is no plain whole number gives 4180, so 1e2 is refused although it would
    // equal 100. Blanks around a number are accepted.
    for (const Case& c :
         {Case{u"1", 0}, Case{u"100", 0}, Case{u" 42 ", 0}, Case{u"0", 248}, Case{u"101", 248},
          Case{u"-1", 248}, Case{u"99999999999", 248}, Case{u"", 4180}, Case{u"abc", 4180},
          Case{u"1e2", 4180}, Case{u"7x", 4180}}) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        // The recorder belongs to the fixture and is shared by all rows, so the boxes of the row
        // before must go.
        boxes_.shown.clear();
        // Each row gets a new dialog because an accepted one has closed. Starting at 12, which no
        // row types, lets the last check show that refused text left the precision alone.
        CResultPrecisionDialog dialog(12, boxes_);
        dialog.show();
        dialog.Edit().setText(typed);
        QTest::keyClick(&dialog.Edit(), Qt::Key_Return);
        if (c.message == 0) {
            EXPECT_TRUE(boxes_.shown.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(dialog.GetPrecision(), typed.trimmed().toInt());
            continue;
        }
        // This has to be an ASSERT, since the next lines index the first box.
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].stringId, c.message);
        if (c.message == 248) {
            // The range message names the upper limit.
            EXPECT_NE(boxes_.shown[0].text.find(u"100"), std::u16string::npos);
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Edit().text(), typed) << "the typed text stays";
        EXPECT_EQ(dialog.GetPrecision(), 12);
    }
}

TEST_F(PrecisionDialogTest, TheArrowsAndKeysStepWithinTheRange) {
    // One step from 99 reaches the limit of 100, so the key press after the click shows that
    // stepping stops there instead of wrapping to 1. The same is tried at the lower end from 1.
    CResultPrecisionDialog dialog(99, boxes_);
    dialog.show();
    // The accessor yields a const button, while QTest needs a widget it can send events to.
    QTest::mouseClick(const_cast<QToolButton*>(&dialog.Spin().UpButton()), Qt::LeftButton);
    EXPECT_EQ(dialog.Edit().text(), QStringLiteral("100"));
    QTest::keyClick(&dialog.Edit(), Qt::Key_Up);
    EXPECT_EQ(dialog.Edit().text(), QStringLiteral("100"));
    QTest::keyClick(&dialog.Edit(), Qt::Key_Down);
    EXPECT_EQ(dialog.Edit().text(), QStringLiteral("99"));
    dialog.Edit().setText(QStringLiteral("1"));
    QTest::mouseClick(const_cast<QToolButton*>(&dialog.Spin().DownButton()), Qt::LeftButton);
    EXPECT_EQ(dialog.Edit().text(), QStringLiteral("1"));
    if (const char* shots = std::getenv("TARQUIL_SHOTS"))
        dialog.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/precision_dialog.png"));
    // Escape must reject the dialog even though the edit has the key press first.
    QTest::keyClick(&dialog.Edit(), Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace tq
