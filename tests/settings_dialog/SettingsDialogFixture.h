/*
 * Opens the settings dialog for a test and drives it with real mouse and key events, finding pages
 * by item id and controls by control id. The fakes reach the dialog through services_ and stay
 * members of the fixture, so a test sets their answers before an action and reads what they
 * recorded after it. A test usually calls Open, then ClickRow to bring up a page, and then works
 * on the controls that Get returns.
 */
#pragma once
// The settings dialog on the real resource library and a temporary profile,
// with recording message boxes and a folder chooser, file and colour dialogs
// that answer as told.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/DialogTemplate.h"
#include "controls/FakeColourDialog.h"
#include "settings/CSettings.h"
#include "settings/ScopedUserConfig.h"
#include "settings_dialog/CSettingsDialog.h"
#include "settings_dialog/SettingsPageItems.h"
#include "support/TestSupport.h"

namespace tq::test {

// Show returns at once, so a message never holds up the test, and the boxes are kept in the order
// they came.
class RecordedBoxes final : public SettingsMessageBoxes {
public:
    struct Shown {
        std::int32_t stringId;
        std::u16string text;
    };
    void Show(std::int32_t stringId, const std::u16string& text) override {
        shown.push_back({stringId, text});
    }
    std::vector<Shown> shown;
};

// The same answer serves every request until the test changes it; left unset, it comes back as an
// empty optional.
class FakeFolders final : public FolderDialog {
public:
    std::optional<std::u16string> AskFolder(const std::u16string& title,
                                            const std::u16string& initialFolder) override {
        asked.push_back({title, initialFolder});
        return answer;
    }
    std::optional<std::u16string> answer;
    std::vector<std::pair<std::u16string, std::u16string>> asked;
};

class FakeOpenFiles final : public OpenFileDialog {
public:
    // The folder is recorded even when no answer is set, so a test can check where a request would
    // have started.
    std::optional<std::u16string> AskOpenPath(const std::u16string& initialFolder) override {
        asked.push_back(initialFolder);
        return answer;
    }
    std::optional<std::u16string> answer;
    std::vector<std::u16string> asked;
};

class SettingsDialogFixture : public ::testing::Test {
protected:
    // Uses show and not a modal run, so the call returns and the test can act on the dialog. The
    // caller owns it and can still read its result after OK or Cancel.
    std::unique_ptr<CSettingsDialog> Open() {
        auto dialog = std::make_unique<CSettingsDialog>(services_);
        dialog->show();
        return dialog;
    }

    // The id must belong to an entry that has a page, since both pointers are followed directly.
    static CDialogPropertyPage& Page(CSettingsDialog& dialog, std::int32_t itemId) {
        return *dialog.Entry(itemId)->page;
    }

    template <typename Control>
    static Control& Get(CSettingsDialog& dialog, std::int32_t itemId, std::int32_t ctrlId) {
        CDialogPropertyPage& page = Page(dialog, itemId);
        return FindControl<Control>(page, page.TemplateId(), ctrlId);
    }

    // Selects the row with a click on it, as the user would.
    static void ClickRow(CSettingsDialog& dialog, std::int32_t itemId) {
        QTreeWidget& tree = dialog.Tree();
        // A row is recognised by its caption and by the number it carries, which is its entry's
        // distance from that of item 1: the entry two places further on has 2. This relies on the
        // entries lying in one array.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
            if ((*it)->text(0) == QString::fromStdU16String(dialog.Entry(itemId)->caption) &&
                (*it)->data(0, Qt::UserRole).toULongLong() ==
                    static_cast<qulonglong>(dialog.Entry(itemId) - dialog.Entry(1))) {
                QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                                  tree.visualItemRect(*it).center());
                return;
            }
        }
        ADD_FAILURE() << "no row " << itemId;
    }

    // A click on the box itself: a wide check box takes clicks only on its
    // mark and text.
    static void Click(QAbstractButton& box) {
        // Six pixels from the left edge at half the height, which falls on the mark.
        QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
    }

    static void Type(QLineEdit& edit, const QString& text) {
        // The old text is removed first; otherwise the typed characters would be added to it.
        edit.selectAll();
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClicks(&edit, text);
    }

    // Gives 0 when no entry is current.
    static std::int32_t CurrentItem(CSettingsDialog& dialog) {
        SettingsPageEntry* entry = dialog.CurrentEntry();
        return entry ? entry->itemId : 0;
    }

    // Does nothing unless TARQUIL_SHOTS names a folder, so ordinary runs write no pictures.
    static void Shoot(QWidget& widget, const char* name) {
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            widget.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
    }

    // Must stay the first member: members are built in this order, so the temporary profile is
    // selected before settings_ is created, and it is given up only after settings_ is gone.
    ScopedUserConfig config_;
    ScopedApplicationLibrary library_{RealLibraryFile()};
    SettingsRef settings_;
    RecordedBoxes boxes_;
    FakeFolders folders_;
    FakeOpenFiles files_;
    FakeColourDialog colours_;
    // Comes last because it is built from the four fakes above.
    SettingsDialogServices services_{boxes_, folders_, files_, colours_};
};

}  // namespace tq::test
