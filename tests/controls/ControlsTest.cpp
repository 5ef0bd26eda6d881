// The greying of disabled toolbar pictures, links, the about box and the bars
// and menus built from the resource library's data, on the real library.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/CAboutDialog.h"
#include "controls/CFullColorToolBar.h"
#include "controls/CHyperlinkStatic.h"
#include "controls/CTransparentBitmapStatic.h"
#include "controls/CommandWidgets.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"
#include "platform/OpenExternal.h"
#include "support/TestSupport.h"

namespace tq {
namespace {

// Drives the controls that take their pictures, texts and layouts from the resource library, and
// checks them against that same library. Toolbars and menus are built from numbered data and ask a
// routing object which commands are enabled and where a click goes. Links hand their target to an
// opener that the fixture replaces with a recorder, so a click can be checked without leaving the
// test. The greying of pictures is plain pixel arithmetic and needs no library. The last tests
// cover missing templates, controls and bitmaps, and drawing into a widget smaller than its
// picture.
void Shoot(QWidget& widget, const char* name) {
    if (const char* folder = std::getenv("TARQUIL_SHOTS"))
        widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}

// Each channel becomes mean / 255 x (255 - shadow) + shadow, so black turns into the shadow and
// white stays white. The face colour is an exception and stays as it is: the formula would make
// 223 of 192.
TEST(GreyedForDisabledTest, EachPixelTowardsTheShadowByItsBrightness) {
    const QRgb face = qRgb(192, 192, 192);
    const QRgb shadow = qRgb(128, 128, 128);
    // 90 / 255 x (255 - 128) + 128 = 172.82, truncated.
    const struct {
        QRgb pixel;
        QRgb greyed;
    } rows[] = {
        {qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {qRgb(0, 0, 0), shadow},
        {face, face},
        {qRgb(90, 90, 90), qRgb(172, 172, 172)},
        // The mean is truncated first: (10 + 20 + 31) / 3 = 20; 20 / 255 x
        // 127 + 128 = 137.96.
        {qRgb(10, 20, 31), qRgb(137, 137, 137)},
    };
    // A strip one pixel high with one pixel for each row of the table, so x is also the row's
    // index.
    QImage strip(static_cast<int>(std::size(rows)), 1, QImage::Format_RGB32);
    for (int i = 0; i < strip.width(); ++i)
        strip.setPixel(i, 0, rows[i].pixel);
    const QImage greyed = GreyedForDisabled(strip, face, shadow);
    for (int i = 0; i < strip.width(); ++i)
        EXPECT_EQ(greyed.pixel(i, 0), rows[i].greyed | 0xFF000000u) << "pixel " << i;
    // A coloured shadow works channel by channel.
    const QImage tinted = GreyedForDisabled(strip, face, qRgb(1, 64, 255));
    EXPECT_EQ(tinted.pixel(1, 0), qRgb(1, 64, 255));
    // For the grey of 90: red 90 / 255 x 254 + 1 = 90.65, green 90 / 255 x 191 + 64 = 131.41, and
    // blue stays 255, as nothing is left between the shadow and white.
    EXPECT_EQ(tinted.pixel(3, 0), qRgb(90, 131, 255));
}

class LibraryTest : public ::testing::Test {
protected:
    // A member of the base fixture, so it is in place before the members of a derived fixture are
    // built and goes after them.
    test::ScopedApplicationLibrary library_{test::RealLibraryFile()};
};

// The routing of a window that handles some commands.
class Routing final : public CommandRouting {
public:
    explicit Routing(std::vector<std::int32_t> handled) : handled_(std::move(handled)) {}
    bool Handles(std::int32_t command) const override {
        return std::find(handled_.begin(), handled_.end(), command) != handled_.end();
    }
    // Notes the command without asking whether it is handled, so a disabled command that got
    // through would show up in ran.
    void Run(std::int32_t command) override { ran.push_back(command); }
    std::vector<std::int32_t> ran;

private:
    std::vector<std::int32_t> handled_;
};

TEST_F(LibraryTest, TheStandardToolbarFromItsDataWithFullColourPictures) {
    // Declared before the bar, so it is still there for as long as the bar may call it. Of the two
    // handled commands, 32970 is the Open button clicked below.
    Routing routing({32968, 32970});
    CFullColorToolBar bar;
    ASSERT_TRUE(bar.CreateFullColor(routing, 165, 217, 16, 16));
    std::vector<std::int32_t> commands;
    for (QAction* action : bar.actions()) {
        // Separators are actions as well but carry no command. They still count in the indexes
        // used on actions() further down.
        if (action->isSeparator())
            continue;
        commands.push_back(CommandOf(*action));
        EXPECT_FALSE(action->icon().isNull()) << CommandOf(*action);
        // The whole text of the command's string.
        EXPECT_EQ(action->toolTip(), ResourceText(CommandOf(*action)));
        EXPECT_EQ(action->isEnabled(), routing.Handles(CommandOf(*action)))
            << "unhandled commands show disabled: " << CommandOf(*action);
    }
    // The bar must hold the commands of layout 165 in the same order, with none left out or added.
    EXPECT_EQ(commands,
              CommandLayout::Commands(CommandLayout::Load(CommandLayout::Kind::kToolbar, 165)));
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(bar.toolTip(), QString());
    EXPECT_EQ(ResourceText(32968), "New document (Ctrl+N)");

    // The Open button drops down; the disabled picture is the greyed one.
    auto* open = qobject_cast<QToolButton*>(bar.widgetForAction(bar.actions()[1]));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->popupMode(), QToolButton::MenuButtonPopup);
    const QIcon cut = bar.actions()[4]->icon();
    // Both pictures are brought to one format first, so that only their colours are compared.
    EXPECT_NE(cut.pixmap(16, QIcon::Disabled).toImage().convertToFormat(QImage::Format_RGB32),
              cut.pixmap(16, QIcon::Normal).toImage().convertToFormat(QImage::Format_RGB32));

    // A button of this kind has two parts, and a press on its arrow would open the menu. The point
    // near the left edge hits the part that runs the command.
    QTest::mouseClick(open, Qt::LeftButton, {}, QPoint(4, 8));
    EXPECT_EQ(routing.ran, std::vector<std::int32_t>{32970});
    bar.resize(bar.sizeHint());
    Shoot(bar, "toolbar-standard");
}

TEST_F(LibraryTest, TheMathAndLettersBarsAndTheMenusComeFromTheirData) {
    // Handles nothing, so whatever is built with it shows disabled.
    Routing routing({});
    QToolBar math;
    QToolBar letters;
    ASSERT_TRUE(CreateToolBarFromData(math, 148, 16, routing));
    ASSERT_TRUE(CreateToolBarFromData(letters, 302, 16, routing));
    EXPECT_EQ(math.actions().size(), 6);
    EXPECT_EQ(letters.actions().size(), 48);
    EXPECT_EQ(CommandOf(*letters.actions()[0]), 36001);
    EXPECT_EQ(letters.actions()[47]->toolTip(), "Greek capital letter omega");
    EXPECT_FALSE(letters.actions()[0]->isEnabled());
    // A number without toolbar data is reported by the return value, not by an exception.
    EXPECT_FALSE(CreateToolBarFromData(math, 999, 16, routing)) << "no such toolbar";
    math.resize(math.sizeHint());
    letters.resize(letters.sizeHint());
    Shoot(math, "toolbar-math");
    Shoot(letters, "toolbar-letters");

    Routing restores({33027});
    QMenu tray;
    const auto items = CommandLayout::Load(CommandLayout::Kind::kMenu, 197);
    ASSERT_EQ(items.size(), 1u);
    // Layout 197 holds a single top entry. The tray menu is filled from the entries below it, not
    // from that entry itself.
    FillMenu(tray, items[0].items, restores);
    ASSERT_GE(tray.actions().size(), 3);
    EXPECT_EQ(CommandOf(*tray.actions()[0]), 33027);
    EXPECT_TRUE(tray.actions()[0]->isEnabled());
    EXPECT_FALSE(tray.actions().back()->isEnabled()) << "exit comes with its handler";
    tray.actions()[0]->trigger();
    // QAction::trigger() does nothing on a disabled action, so only 33027 reaches the routing.
    tray.actions().back()->trigger();
    EXPECT_EQ(restores.ran, std::vector<std::int32_t>{33027}) << "a disabled command never runs";
}

class LinkTest : public LibraryTest {
protected:
    // The lambda is called only when a link is opened, by which time opened_ and answer_, declared
    // after it, exist. It records the target before answering, so refused attempts are counted
    // too.
    ScopedExternalOpener opener_{[this](std::u16string_view target) {
        opened_.emplace_back(target);
        return answer_;
    }};
    std::vector<std::u16string> opened_;
    bool answer_ = true;
};

// The enter and leave events are made by hand. The link is placed away from the pointer because a
// window that appears under it could get a real enter event and begin in the hover state.
TEST_F(LinkTest, HoverAndLeaveChangeColourUnderlineAndTheCursorShowsTheHand) {
    CHyperlinkStatic link;
    link.setText(QStringLiteral("Home page"));
    link.SetLink(u"https://tarquil.example.org/");
    // Away from the pointer.
    link.move(QCursor::pos() + QPoint(200, 200));
    link.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link.toolTip(), "https://tarquil.example.org/");
    // Reads the colour and the underline together, so each check covers both.
    const auto look = [&] {
        return std::make_pair(link.palette().color(QPalette::WindowText).rgb(),
                              link.font().underline());
    };
    EXPECT_EQ(look(), std::make_pair(CHyperlinkStatic::kLinkColour, false));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), link.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&link, &enter);
    EXPECT_TRUE(link.IsHovering());
    EXPECT_EQ(look(), std::make_pair(CHyperlinkStatic::kHoverColour, true));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_FALSE(link.IsHovering());
    EXPECT_EQ(look(), std::make_pair(CHyperlinkStatic::kLinkColour, false));
}

// The targets hold spaces, quotes and characters that a shell or a URL encoder would treat
// specially. They have to arrive unchanged, without quoting, escaping or completion.
TEST_F(LinkTest, AClickHandsTheTargetOverExactlyAsWritten) {
    const std::u16string targets[] = {u"https://tarquil.example.org/", u"a b.html", u"x\"; rm -f y",
                                      u"$(touch z)|&<>`"};
    for (const std::u16string& target : targets) {
        CHyperlinkStatic link;
        link.SetLink(target);
        EXPECT_EQ(link.text().toStdU16String(), target) << "the target shows without a text";
        link.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&link));
        QTest::mouseClick(&link, Qt::LeftButton);
        ASSERT_FALSE(opened_.empty());
        EXPECT_EQ(opened_.back(), target);
    }
    // One opening for each click, so a click never opens its target twice.
    EXPECT_EQ(opened_.size(), std::size(targets));

    // The keyboard opens it too, and a refusal is reported.
    CHyperlinkStatic link;
    link.SetLink(u"a b.html");
    answer_ = false;
    EXPECT_FALSE(link.OpenLink());
    QTest::keyClick(&link, Qt::Key_Space);
    // The direct call and the Space key add one attempt each: 4 + 2 = 6.
    EXPECT_EQ(opened_.size(), std::size(targets) + 2);
}

TEST_F(LinkTest, TheAboutBoxShowsTheDesktopsIconTheVersionAndEachLinkOpensItsString) {
    CAboutDialog about;
    EXPECT_EQ(about.windowTitle(), "About Tarquil");
    const QImage picture = about.GetPicture().GetImage();
    ASSERT_FALSE(picture.isNull()) << "bitmap 194";
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "white left out";
    // The icon the desktop shows for the program, pixel for pixel where it
    // is opaque.
    QImage icon(QStringLiteral(TQ_SOURCE_DIR "/share/icons/hicolor/64x64/apps/tarquil.png"));
    // The loop below reads both images at the same x and y, so their sizes must agree first.
    ASSERT_EQ(icon.size(), picture.size());
    icon = icon.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int differing = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QRgb want = icon.pixel(x, y);
            // Partly transparent pixels are skipped, as their colour counts only once it is
            // blended with a background.
            if (qAlpha(want) < 255)
                continue;
            ++opaque;
            const QRgb got = picture.pixel(x, y);
            // Adds 1 for a pixel whose three channel differences sum to more than 6, since the
            // comparison is made before the ?: and the += comes last. Differences of 2, 2 and 2
            // still pass; 3, 2 and 2 do not.
            differing += std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)) +
                                     std::abs(qBlue(want) - qBlue(got)) >
                                 6
                             ? 1
                             : 0;
        }
    // Guards the next check: with no opaque pixel compared, differing would be 0 as well. A 64 x
    // 64 icon has 4096 pixels.
    EXPECT_GT(opaque, 2000);
    EXPECT_EQ(differing, 0);
    // The version the build gave the program.
    EXPECT_EQ(
        FindControl<QLabel>(about, CAboutDialog::kTemplate, CAboutDialog::kVersionControl).text(),
        QStringLiteral("Version " TQ_PROJECT_VERSION));
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    for (std::size_t i = 0; i < CAboutDialog::kLinks.size(); ++i) {
        CHyperlinkStatic& link = about.GetLink(i);
        const QString target = ResourceText(CAboutDialog::kLinks[i].target);
        ASSERT_FALSE(target.isEmpty()) << CAboutDialog::kLinks[i].target;
        EXPECT_EQ(QString::fromStdU16String(link.GetLink()), target);
        EXPECT_EQ(link.toolTip(), target);
        EXPECT_FALSE(link.text().isEmpty());
        QTest::mouseClick(&link, Qt::LeftButton);
        // Exactly one more opening for each link, which also makes the back() below safe to read.
        ASSERT_EQ(opened_.size(), i + 1);
        EXPECT_EQ(QString::fromStdU16String(opened_.back()), target);
    }
    Shoot(about, "about-box");
    // Every link is reached by the keyboard, and Escape ends the box.
    about.GetLink(0).setFocus();
    QTest::keyClick(&about.GetLink(0), Qt::Key_Tab);
    EXPECT_TRUE(about.GetLink(1).hasFocus());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

// The try blocks are there because EXPECT_THROW cannot look at the message. ADD_FAILURE is reached
// only when nothing was thrown.
TEST_F(LibraryTest, AMissingTemplateOrControlIsAnErrorNamingBoth) {
    QWidget parent;
    try {
        LoadDialogTemplate(9999, parent);
        ADD_FAILURE() << "no error";
    } catch (const DialogTemplateError& error) {
        EXPECT_NE(std::string(error.what()).find("9999"), std::string::npos);
    }
    QWidget* about = LoadDialogTemplate(186, parent);
    EXPECT_NO_THROW(FindControl<CHyperlinkStatic>(*about, 186, 1116));
    try {
        // Control 1116 exists, as the line above the try block shows, but has another type. That
        // is the same kind of error as a missing control.
        FindControl<QPushButton>(*about, 186, 1116);
        ADD_FAILURE() << "a link is no button";
    } catch (const DialogTemplateError& error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("186"), std::string::npos) << what;
        EXPECT_NE(what.find("1116"), std::string::npos) << what;
    }
    // Any control would do as a QWidget, so only the unknown number can be the cause here.
    EXPECT_THROW(FindControl<QWidget>(*about, 186, 4242), DialogTemplateError);
}

TEST_F(LibraryTest, APictureLeavesItsTransparentColourOutAndDrawsNoMoreThanFits) {
    // Before the picture it holds, and gone after it.
    QWidget back;
    CTransparentBitmapStatic picture(194, qRgb(255, 255, 255));
    ASSERT_FALSE(picture.GetImage().isNull());
    EXPECT_EQ(picture.sizeHint(), picture.GetImage().size());
    CTransparentBitmapStatic missing(4242, qRgb(255, 255, 255));
    EXPECT_TRUE(missing.GetImage().isNull());
    // A failed load is told by the return value and leaves the widget usable, with no image to
    // draw.
    EXPECT_FALSE(missing.SetBitmap(4243, 0));
    missing.resize(20, 20);
    missing.grab();  // paints nothing, and does not fail

    // Over a red background, the white corner shows red; a widget smaller
    // than the picture draws its top left part.
    back.setAutoFillBackground(true);
    QPalette red = back.palette();
    red.setColor(QPalette::Window, Qt::red);
    back.setPalette(red);
    back.resize(100, 100);
    // The parent would delete the children it still has, but the picture is a local and leaves the
    // parent in its own destructor, which runs first.
    picture.setParent(&back);
    picture.setGeometry(0, 0, 20, 20);
    const QImage shot = back.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 0), qRgb(255, 0, 0));
    // The bitmap is larger than 30 pixels each way, so without clipping to the 20 x 20 widget it
    // could show at this point.
    EXPECT_EQ(shot.pixel(30, 30), qRgb(255, 0, 0)) << "nothing drawn beyond the widget";
}

}  // namespace
}  // namespace tq
