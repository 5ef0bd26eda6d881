#pragma once
// The running program over a temporary install folder, whose tasks and
// values folders the side bars read, with its bars' lists opened and chosen
// as the user does.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "FrameFakes.h"
#include "ProgramFixture.h"
#include "formula/window/WindowFixture.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/TextMetrics.h"
#include "text/StringHelpers.h"

namespace tq::test {

// Records the questions; saves nowhere, opens nothing.
class CountingDialogs final : public DocumentDialogs {
public:
    explicit CountingDialogs(int& savePaths) : savePaths_(savePaths) {}
    std::optional<std::u16string> AskOpenPath(const std::u16string&) override {
        return std::nullopt;
    }
    std::optional<std::u16string> AskSavePath(const std::u16string&) override {
        ++savePaths_;
        return std::nullopt;
    }
    SaveAnswer AskSaveChanges(const std::u16string&) override { return SaveAnswer::kNo; }

private:
    int& savePaths_;
};

// The desktop's services, with the install folder's data read from a
// folder of the test's, and the message boxes of the frame recorded from
// its start.
class BarServices final : public StartupServices {
public:
    BarServices(std::filesystem::path install, std::vector<std::int32_t>& boxes)
        : install_(std::move(install)), boxes_(boxes) {}
    bool IsTrayAvailable() const override { return true; }
    std::unique_ptr<CMainFrame> MakeFrame() override {
        if (!install_.empty())
            SettingsRef()->InstallDir = install_.u16string() + u"/";
        auto frame = std::make_unique<CMainFrame>(std::make_unique<FakeTray>());
        frame->GetFormulaWindow().GetState().SetMessageBoxes(
            std::make_unique<RecordedBoxes>(boxes_));
        return frame;
    }

private:
    std::filesystem::path install_;
    std::vector<std::int32_t>& boxes_;
};

// Writes a document of definitions, each "name := value" given as its two
// sides, through a save of a window of its own.
inline void WriteDefinitions(
    const std::filesystem::path& file,
    std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> definitions) {
    std::filesystem::create_directories(file.parent_path());
    gfx::FakeTextMetrics metrics;
    RecordingMessageTarget messages;
    FormulaWindowState writer(messages.Handle(), metrics, CalcServiceRef::Worker::kNone);
    for (const auto& [name, value] : definitions)
        AppendStructure(writer, NODE_TYPE_ASSIGNMENT, {name, value});
    WindowDocument document(writer);
    std::u16string path = file.u16string();
    ASSERT_TRUE(document.SaveDocument(path));
}

inline std::string Narrow(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

inline void WriteText(const std::filesystem::path& file, const char* text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

inline std::vector<std::u16string> Items(const QComboBox& box) {
    std::vector<std::u16string> items;
    for (int i = 0; i < box.count(); ++i)
        if (box.itemData(i).toLongLong() != CCaptionComboBox::kCaptionData)
            items.push_back(box.itemText(i).toStdU16String());
    return items;
}

class SideBarsFixture : public ProgramFixture {
protected:
    // Starts the program reading its shipped data from the test's folder
    // (the real install folder when `ownInstall` is false).
    void StartOver(bool ownInstall = true) {
        auto services =
            std::make_unique<BarServices>(ownInstall ? install_ : std::filesystem::path(), boxes_);
        app_ = std::make_unique<CTarquilApp>(std::move(services));
        ASSERT_EQ(app_->InitInstance({}), CTarquilApp::Outcome::kRun);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        Window().SetDocumentDialogs(std::make_unique<CountingDialogs>(savePaths_));
    }
    CTasksDialogBar& Tasks() { return *Window().GetBars().tasks; }
    CUserSymbolsDialogBar& Symbols() { return *Window().GetBars().symbols; }
    std::filesystem::path TaskFile(const char* relative) const {
        return install_ / "tasks" / relative;
    }
    std::filesystem::path ValueFile(const char* relative) const {
        return install_ / "values" / relative;
    }

    // What has been posted is handled, and what that posts.
    static void Settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // The item chosen as the user does: the list opened, the item made
    // current with the keys, Enter.
    static void Choose(BarComboBox& box, std::u16string_view text) {
        Open(box);
        const int at = box.findText(QString::fromUtf16(text.data(), text.size()));
        ASSERT_GE(at, 0) << "no item " << Narrow(std::u16string(text));
        box.view()->setCurrentIndex(box.model()->index(at, 0));
        QTest::keyClick(box.view(), Qt::Key_Return);
        Settle();
    }
    // The list opened, and closed as a click elsewhere closes it.
    static void Cancel(BarComboBox& box) {
        Open(box);
        box.hidePopup();
        Settle();
    }
    // The box's list open, the box holding the focus.
    static void Open(BarComboBox& box) {
        box.setFocus();
        box.showPopup();
        Settle();
    }
    void CloseAndStop() {
        ASSERT_TRUE(Window().close());
        Stop();
    }
    // The frame's focus is the formula window's: it has the keys whenever the
    // frame is active (the offscreen screen hands the activation back from a
    // closed list in its own time).
    bool FocusInFormulas() const { return Window().focusWidget() == &Formulas(); }
    std::u16string Title() const { return Window().windowTitle().toStdU16String(); }

    TempDir installDir_;
    std::filesystem::path install_ = installDir_.Path();
    int savePaths_ = 0;
    std::vector<std::int32_t> boxes_;
};

}  // namespace tq::test
