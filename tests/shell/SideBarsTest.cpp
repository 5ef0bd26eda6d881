// The tasks and user-symbols bars in the running program, over temporary
// tasks and values folders: the cascade of their boxes, a task opened as a
// modified document, a name inserted at the caret, the focus given back to
// the formula window, and definitions that a reload of the include files
// dropped.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "SideBarsFixture.h"
#include "engine/CFunctionExpression.h"
#include "shell/ProgramTitle.h"

namespace tq {
namespace {

using test::SideBarsFixture;
using SideBarsTest = SideBarsFixture;
using test::Items;
using test::Narrow;
using test::WriteDefinitions;
using test::WriteText;
namespace fs = std::filesystem;

// Lays out a small tasks folder on disk before each test calls StartOver, so the tests can drive
// the boxes from category down to variant and check what gets opened. The file names carry the
// cases: a task with a default and a variant, one with variants alone, and one with dots in its
// own name.
class TasksBarTest : public SideBarsTest {
protected:
    void SetUp() override {
        // A path reads as category, sub-category, then task and optional variant. The last dot
        // before the extension parts the two: "a.b.c.tqx" is variant "c" of task "a.b", while
        // "Motion.tqx" has no variant part and becomes the default of "Motion".
        for (const char* file :
             {"Physics/Kinematics/Motion.tqx", "Physics/Kinematics/Motion.fast.tqx",
              "Physics/Kinematics/a.b.c.tqx", "algebra/Geometry/Area.circle.tqx",
              "algebra/Geometry/Area.square.tqx", "algebra/Lines/Line.tqx"})
            WriteDefinitions(TaskFile(file), {{u"length", u"2"}});
        // Folders without a .tqx file must not show up: Notes stays out of the Physics
        // sub-categories, and Chemistry, which has nothing else, is no category at all.
        WriteText(TaskFile("Physics/Notes/readme.txt"), "no task");
        WriteText(TaskFile("Chemistry/Notes/readme.txt"), "no task");
    }
};

TEST_F(TasksBarTest, CategoriesAndTheCascadeOfTheBoxes) {
    StartOver();
    EXPECT_EQ(Items(Tasks().CategoryBox()), (std::vector<std::u16string>{u"Physics", u"algebra"}))
        << "capitals first; Chemistry has no task";

    Choose(Tasks().CategoryBox(), u"Physics");
    EXPECT_EQ(Items(Tasks().SubCategoryBox()), std::vector<std::u16string>{u"Kinematics"});
    Choose(Tasks().SubCategoryBox(), u"Kinematics");
    // Motion.tqx and Motion.fast.tqx fold into the one entry "Motion".
    EXPECT_EQ(Items(Tasks().TaskBox()), (std::vector<std::u16string>{u"Motion", u"a.b"}));
    Choose(Tasks().TaskBox(), u"a.b");
    // No a.b.tqx exists, so the list has no "Default" entry and holds the one variant alone.
    EXPECT_EQ(Items(Tasks().VariantBox()), std::vector<std::u16string>{u"c"});

    Choose(Tasks().CategoryBox(), u"algebra");
    EXPECT_EQ(Items(Tasks().SubCategoryBox()),
              (std::vector<std::u16string>{u"Geometry", u"Lines"}));
    // Both boxes still held entries of Physics. A new category has to clear them, since their
    // entries belong to a sub-category that is no longer chosen.
    for (BarComboBox* box : {&Tasks().TaskBox(), &Tasks().VariantBox()}) {
        EXPECT_EQ(box->GetCount(), 0);
        EXPECT_TRUE(box->IsCaptionShown());
    }
    EXPECT_EQ(Tasks().TaskBox().currentText(), QStringLiteral("Task"));

    Choose(Tasks().SubCategoryBox(), u"Geometry");
    Choose(Tasks().TaskBox(), u"Area");
    // Area has just been chosen, so this checks that the old choice is dropped. "Line" is then the
    // sole entry, yet it is listed without being chosen.
    Choose(Tasks().SubCategoryBox(), u"Lines");
    EXPECT_EQ(Items(Tasks().TaskBox()), std::vector<std::u16string>{u"Line"});
    EXPECT_TRUE(Tasks().TaskBox().IsCaptionShown()) << "a new sub-category empties the task box";
    CloseAndStop();
}

TEST_F(TasksBarTest, ATaskWithADefaultOpensAtOnceAsAModifiedDocument) {
    StartOver();
    Choose(Tasks().CategoryBox(), u"Physics");
    Choose(Tasks().SubCategoryBox(), u"Kinematics");
    Choose(Tasks().TaskBox(), u"Motion");

    // "Default" stands last whatever the sorting: with capitals first it would come before "fast".
    // That is why the chosen index below is 1 and not 0.
    EXPECT_EQ(Items(Tasks().VariantBox()), (std::vector<std::u16string>{u"fast", u"Default"}));
    EXPECT_EQ(Tasks().VariantBox().GetCurSel(), 1) << "the default variant shown as chosen";
    const std::u16string motion = TaskFile("Physics/Kinematics/Motion.tqx").u16string();
    EXPECT_EQ(Window().GetDocument().GetPath(), motion);
    // The document carries the task's path and yet counts as modified straight after opening, and
    // the title has to show both.
    EXPECT_TRUE(Window().GetDocument().IsModified());
    EXPECT_EQ(Title(), DocumentTitle(motion, true));
    EXPECT_TRUE(FocusInFormulas());

    // The document already has a path here, so a plain save would write over the task file itself.
    Window().OnDocSave();
    EXPECT_EQ(savePaths_, 1) << "a task is saved under a new name";

    Choose(Tasks().VariantBox(), u"fast");
    EXPECT_EQ(Window().GetDocument().GetPath(),
              TaskFile("Physics/Kinematics/Motion.fast.tqx").u16string());
    EXPECT_TRUE(FocusInFormulas());
    CloseAndStop();
}

TEST_F(TasksBarTest, ATaskWithoutADefaultWaitsForItsVariant) {
    StartOver();
    Choose(Tasks().CategoryBox(), u"algebra");
    Choose(Tasks().SubCategoryBox(), u"Geometry");
    Choose(Tasks().TaskBox(), u"Area");

    EXPECT_EQ(Items(Tasks().VariantBox()), (std::vector<std::u16string>{u"circle", u"square"}));
    EXPECT_TRUE(Tasks().VariantBox().IsCaptionShown());
    // -1 stands for no variant chosen; it goes with the caption shown in the variant box.
    EXPECT_EQ(Tasks().GetChosenTask().chosenVariant, -1);
    EXPECT_TRUE(Window().GetDocument().GetPath().empty()) << "nothing opened";

    Choose(Tasks().VariantBox(), u"square");
    EXPECT_EQ(Window().GetDocument().GetPath(),
              TaskFile("algebra/Geometry/Area.square.tqx").u16string());
    CloseAndStop();
}

TEST_F(TasksBarTest, TheFocusGoesBackAfterACancelledList) {
    StartOver();
    Choose(Tasks().CategoryBox(), u"Physics");
    Choose(Tasks().SubCategoryBox(), u"Kinematics");
    // An empty box opens no list (there is none to cancel).
    for (BarComboBox* box :
         {&Tasks().CategoryBox(), &Tasks().SubCategoryBox(), &Tasks().TaskBox()}) {
        // The three boxes differ in state: category and sub-category have a chosen entry, the task
        // box has entries but no choice. The variant box is left out because it stays empty until
        // a task is chosen.
        Cancel(*box);
        EXPECT_TRUE(FocusInFormulas());
    }
    EXPECT_EQ(Items(Tasks().SubCategoryBox()), std::vector<std::u16string>{u"Kinematics"})
        << "a cancelled list changes nothing";
    CloseAndStop();
}

// Extensions in capitals are found as well: "Motion.TQX" is a task, a
// values document "Constants.TQX" lists its names.
TEST_F(SideBarsTest, TaskAndValuesFilesAreFoundWhateverTheCaseOfTheirExtension) {
    // Written as documents, then named as another system may name them.
    WriteDefinitions(TaskFile("Physics/Kinematics/Motion.tqx"), {{u"length", u"2"}});
    WriteDefinitions(TaskFile("Physics/Kinematics/Motion.Fast.tqx"), {{u"length", u"3"}});
    WriteDefinitions(ValueFile("Physics/Constants.tqx"), {{u"lightspeed", u"3"}});
    fs::rename(TaskFile("Physics/Kinematics/Motion.tqx"),
               TaskFile("Physics/Kinematics/Motion.TQX"));
    // The mixed "Tqx" makes sure that case is ignored as such; accepting just the two spellings
    // "tqx" and "TQX" would fail here.
    fs::rename(TaskFile("Physics/Kinematics/Motion.Fast.tqx"),
               TaskFile("Physics/Kinematics/Motion.Fast.Tqx"));
    fs::rename(ValueFile("Physics/Constants.tqx"), ValueFile("Physics/Constants.TQX"));
    StartOver();
    Choose(Tasks().CategoryBox(), u"Physics");
    Choose(Tasks().SubCategoryBox(), u"Kinematics");
    ASSERT_EQ(Items(Tasks().TaskBox()), std::vector<std::u16string>{u"Motion"});
    Choose(Tasks().TaskBox(), u"Motion");
    EXPECT_EQ(Items(Tasks().VariantBox()), (std::vector<std::u16string>{u"Fast", u"Default"}));
    // The path keeps the spelling found on disk. One rebuilt with a lower-case extension would
    // miss the file on a case-sensitive file system.
    EXPECT_EQ(Window().GetDocument().GetPath(),
              TaskFile("Physics/Kinematics/Motion.TQX").u16string());

    Choose(Symbols().CategoryBox(), u"Physics");
    EXPECT_EQ(Items(Symbols().FileBox()), std::vector<std::u16string>{u"Constants"});
    Choose(Symbols().FileBox(), u"Constants");
    EXPECT_EQ(Items(Symbols().SymbolBox()), std::vector<std::u16string>{u"lightspeed"});
    CloseAndStop();
}

// No values or tasks shipped: the program starts quietly, without the
// shipped units, its bars empty.
TEST_F(SideBarsTest, MissingFoldersGiveEmptyBoxesShowingTheirCaptions) {
    // This test writes no files before the start, unlike the fixtures with a SetUp of their own.
    StartOver();
    EXPECT_EQ(Tasks().CategoryBox().GetCount(), 0);
    EXPECT_EQ(Tasks().CategoryBox().currentText(), QStringLiteral("Category"));
    EXPECT_EQ(Symbols().CategoryBox().GetCount(), 0);
    EXPECT_EQ(Symbols().SymbolBox().currentText(), QStringLiteral("Symbol"));
    EXPECT_EQ(boxes_, std::vector<std::int32_t>{}) << "no message";
    EXPECT_EQ(State().GetIncludeCount(), 0);
    // Units such as km come from the include files, so with an include count of 0 the engine does
    // not know the name.
    EXPECT_FALSE(State().GetEngine().IsUnitName(u"km", 0));
    // A new document reads the include files again, as quietly.
    Window().GetDocument().NewDocument();
    EXPECT_EQ(boxes_, std::vector<std::int32_t>{});
    CloseAndStop();
}

// Lays out a values folder with three kinds of document: one with a constant and a function, one
// of plain text, and one whose definitions have several names.
class SymbolsBarTest : public SideBarsTest {
protected:
    void SetUp() override {
        // The function is defined as "twice[x]" but listed as "twice", without its parameters.
        WriteDefinitions(ValueFile("Physics/constants.tqx"),
                         {{u"lightspeed", u"3"}, {u"twice[x]", u"2*x"}});
        // In the values folder a text file is listed among the documents, with no names to offer;
        // in the tasks folder the same kind of file is passed over.
        WriteText(ValueFile("Physics/readme.txt"), "Not a document.");
        // Names joined by commas are aliases of one definition. The symbol box shows the last of
        // them, so the three definitions appear as vtwob, vonea and vnone.
        WriteDefinitions(ValueFile("Names/aliases.tqx"),
                         {{u"vtwo,vtwoa,vtwob", u"1"}, {u"vone,vonea", u"2"}, {u"vnone", u"3"}});
    }
    std::vector<std::u16string> Listed() { return Items(Symbols().SymbolBox()); }
    // The order matters: the file box is filled by the choice of a category, so a title can be
    // chosen only afterwards.
    void ChooseDocument(std::u16string_view category, std::u16string_view title) {
        Choose(Symbols().CategoryBox(), category);
        Choose(Symbols().FileBox(), title);
    }
};

TEST_F(SymbolsBarTest, DocumentsOfACategoryAndTheNamesTheyDefine) {
    StartOver();
    EXPECT_EQ(Items(Symbols().CategoryBox()), (std::vector<std::u16string>{u"Names", u"Physics"}));
    Choose(Symbols().CategoryBox(), u"Physics");
    EXPECT_EQ(Items(Symbols().FileBox()), (std::vector<std::u16string>{u"constants", u"readme"}));

    Choose(Symbols().FileBox(), u"readme");
    EXPECT_TRUE(Listed().empty());
    EXPECT_TRUE(FocusInFormulas());

    Choose(Symbols().FileBox(), u"constants");
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"lightspeed", u"twice"}))
        << "in the document's order";
    // Taken before switching away and back, to tell a document that is reused from one that is
    // read again. There is one key for each of the two names listed.
    const std::vector<std::int32_t> keys = Symbols().GetDocumentKeys();
    const std::int32_t includes = State().GetIncludeCount();
    EXPECT_EQ(keys.size(), 2u);

    Choose(Symbols().FileBox(), u"readme");
    Choose(Symbols().FileBox(), u"constants");
    EXPECT_EQ(Symbols().GetDocumentKeys(), keys) << "read once: a second read gives new keys";
    // Coming back to a document must not add it as an include file a second time.
    EXPECT_EQ(State().GetIncludeCount(), includes);

    ChooseDocument(u"Names", u"aliases");
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"vtwob", u"vonea", u"vnone"}));
    CloseAndStop();
}

TEST_F(SymbolsBarTest, AChosenNameIsInsertedAtTheCaretAsOneUndoStep) {
    StartOver();
    // Before a category is chosen this is the one box of the bar with entries, and so the one with
    // a list to cancel.
    for (BarComboBox* box : {&Symbols().CategoryBox()}) {
        Cancel(*box);
        EXPECT_TRUE(FocusInFormulas());
    }
    QTest::keyClicks(&Formulas(), "1+");
    // The text with "1+" already typed; the two undo steps at the end must lead back to exactly
    // this.
    const std::u16string before = Text();
    const std::int32_t groups = State().GetHistory().GetGroupCount();
    ChooseDocument(u"Names", u"aliases");

    Choose(Symbols().SymbolBox(), u"vtwob");

    EXPECT_EQ(Text().find(u"vtwob"), std::u16string::npos);
    // The search for "vtwo" would also match "vtwob", so it proves something only together with
    // the check before it.
    EXPECT_NE(Text().find(u"vtwo"), std::u16string::npos) << "the name, not the shown one";
    EXPECT_EQ(State().GetHistory().GetGroupCount(), groups + 1);
    EXPECT_TRUE(FocusInFormulas());
    QTest::keyClicks(&Formulas(), "=");
    ASSERT_TRUE(WaitForTheResult());
    // vtwo is defined as 1, so 1+vtwo gives 2. The result may be shown with or without a trailing
    // decimal point.
    EXPECT_TRUE(ShownResult() == u"2" || ShownResult() == u"2.") << Narrow(ShownResult());

    // The first undo takes back the typed "=", the second the inserted name. If the insertion took
    // more than one step, the text would not be back at "1+".
    ASSERT_TRUE(Formulas().RunCommand(WindowCommand::Undo));
    ASSERT_TRUE(Formulas().RunCommand(WindowCommand::Undo));
    EXPECT_EQ(Text(), before);
    CloseAndStop();
}

TEST_F(SymbolsBarTest, NewAndOpenEmptyTheBoxesAndReadTheFolderAgain) {
    StartOver();
    ChooseDocument(u"Physics", u"constants");
    ASSERT_FALSE(Listed().empty());
    // Written while the program runs, so the category can appear only if the folder is read again.
    WriteDefinitions(ValueFile("Added/more.tqx"), {{u"extra", u"4"}});

    Window().OnDocNew();
    EXPECT_EQ(Items(Symbols().CategoryBox()),
              (std::vector<std::u16string>{u"Added", u"Names", u"Physics"}));
    EXPECT_TRUE(Symbols().CategoryBox().IsCaptionShown());
    EXPECT_EQ(Symbols().FileBox().GetCount(), 0);
    EXPECT_EQ(Symbols().SymbolBox().GetCount(), 0);

    // The names have to be found afresh: the document was read before OnDocNew, and what was read
    // then cannot be relied on for the new document.
    ChooseDocument(u"Physics", u"constants");
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"lightspeed", u"twice"}))
        << "the new document's engine knows it again";
    // The folder has to vanish from the box below, which shows that the bar reads the folder again
    // even when no document is opened in the end.
    fs::remove_all(install_ / "values" / "Added");
    Window().OnDocOpen();
    EXPECT_EQ(Items(Symbols().CategoryBox()), (std::vector<std::u16string>{u"Names", u"Physics"}))
        << "a cancelled open too";
    EXPECT_EQ(Symbols().SymbolBox().GetCount(), 0);
    CloseAndStop();
}

TEST_F(SymbolsBarTest, ANameDroppedByAReloadOfTheIncludeFilesInsertsNothing) {
    StartOver();
    const std::u16string aliases = ValueFile("Names/aliases.tqx").u16string();
    // Only the aliases document stays an include file.
    SettingsRef()->IncludeFiles = {aliases};
    // Goes with IncludeFiles entry by entry, so the two lists must keep the same length; both are
    // cleared together further down.
    SettingsRef()->UseIncludeFiles = {1};
    // Choosing the document loads its names, but it is not in the include list set above, so the
    // reload below does not bring them back.
    ChooseDocument(u"Physics", u"constants");
    ChooseDocument(u"Names", u"aliases");
    const std::vector<std::u16string> listed = Listed();

    // What the settings dialog does when the include files change.
    State().ResetEngine();
    // The reset and the load belong together: the reset drops the definitions, and the load brings
    // back those of the documents in the include list.
    Window().GetDocument().LoadIncludeFiles(Window().GetDocument().GetPath());
    Settle();

    EXPECT_EQ(Listed(), listed) << "the box keeps what it listed";
    // vnone has no aliases, so the inserted text equals the shown one and can be compared whole.
    Choose(Symbols().SymbolBox(), u"vnone");
    EXPECT_EQ(Text(), u"vnone") << "read again, the document still defines it";

    // The reload dropped this document, so choosing it again has to read it anew instead of
    // relying on the earlier reading.
    ChooseDocument(u"Physics", u"constants");
    EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"lightspeed", u"twice"}));
    State().ResetEngine();
    SettingsRef()->IncludeFiles.clear();
    SettingsRef()->UseIncludeFiles.clear();
    Window().GetDocument().LoadIncludeFiles(Window().GetDocument().GetPath());
    // The box still lists "twice" from before the second reload, but no definition stands behind
    // it now, so the choice must leave the text alone.
    Choose(Symbols().SymbolBox(), u"twice");
    EXPECT_EQ(Text(), u"vnone") << "gone with its document";
    CloseAndStop();
}

// The documents the program ships, read from the build's install folder.
class ShippedDocumentsTest : public SideBarsTest {
protected:
    // Every equation of the document shows a value; nothing it defines or
    // asks failed.
    void ExpectCalculated(const std::u16string& path) {
        // The path merely labels failures. The checks run over the formulas now in the window's
        // document, so the caller has to open or fill it first.
        SCOPED_TRACE(Narrow(path));
        int equations = 0;
        for (std::int32_t i = 0; i < State().GetFormulaCount(); ++i) {
            std::vector<std::unique_ptr<ParserExpression>> definitions;
            State().GetEngine().GetDefinitionsOfFormula(State().GetFormula(i)->GetKey(),
                                                        definitions);
            for (const auto& definition : definitions)
                EXPECT_FALSE(definition->IsFailed()) << "formula " << i;
            // Formulas that are no equation have no result to wait for; their definitions were
            // checked above.
            if (!Equation(i))
                continue;
            ++equations;
            // Looks the node up anew at each call instead of keeping a pointer across the wait,
            // during which the formula may change. It gives null when there is no equation to ask.
            const auto result = [&, i]() -> CNumberTypeFormulaNode* {
                CEquationFormulaNode* equation = Equation(i);
                return equation ? equation->GetResult(0) : nullptr;
            };
            // A failed ASSERT leaves this method but not the test that called it, so the caller
            // goes on with its next document.
            ASSERT_TRUE(WaitForTheResult(result)) << "formula " << i;
            ParserExpression record;
            // A failed calculation may show something as well, so a shown result is not enough:
            // the engine's own record, found by formula key and node id, tells whether it failed.
            ASSERT_TRUE(State().GetEngine().GetResult(
                {result()->GetFormulaKey(), result()->GetNodeId()}, record));
            EXPECT_FALSE(record.IsFailed()) << "formula " << i << ": " << Narrow(Shown(*result()));
        }
        // Without this a document with no equations would pass with nothing checked.
        EXPECT_GT(equations, 0);
    }
};

TEST_F(ShippedDocumentsTest, EveryTaskOpensAndCalculates) {
    StartOver(false);
    const TaskCatalogue& catalogue = Tasks().GetCatalogue();
    EXPECT_GE(catalogue.size(), 2u);
    int withDefault = 0;
    int withoutDefault = 0;
    for (const auto& [category, subs] : catalogue) {
        for (const TaskSubCategory& sub : subs) {
            for (const TaskRecord& task : sub.tasks) {
                const auto& captions = task.variantCaptions;
                // Tells the tasks that open at once from those that wait for a variant; the counts
                // make sure that the shipped set has at least one of both.
                const bool hasDefault =
                    std::find(captions.begin(), captions.end(), u"Default") != captions.end();
                ++(hasDefault ? withDefault : withoutDefault);
                for (const std::u16string& path : task.variantPaths) {
                    ASSERT_TRUE(Window().GetDocument().OpenDocument(path)) << Narrow(path);
                    ExpectCalculated(path);
                }
            }
        }
    }
    EXPECT_GT(withDefault, 0);
    EXPECT_GT(withoutDefault, 0);
    CloseAndStop();
}

TEST_F(ShippedDocumentsTest, EveryValuesDocumentListsNamesThatCalculate) {
    StartOver(false);
    // A copy, because OnDocNew inside the loop makes the bar read its folder again while the loop
    // is still walking through the entries.
    const UserSymbolCatalogue catalogue = Symbols().GetCatalogue();
    ASSERT_FALSE(catalogue.empty());
    for (const auto& [category, files] : catalogue) {
        for (const UserSymbolFile& file : files) {
            SCOPED_TRACE(Narrow(file.path));
            // Starts each document from an empty text and empty boxes, so the formulas checked
            // below come from this document's symbol alone.
            Window().OnDocNew();
            Choose(Symbols().CategoryBox(), category);
            Choose(Symbols().FileBox(), file.title);
            ASSERT_FALSE(Symbols().GetSymbols().empty());
            // The first name stands for its document; the others are not calculated. The item is
            // copied, so it stays valid whatever the choice below does to the list.
            const UserSymbolItem item = Symbols().GetSymbols().front();
            Choose(Symbols().SymbolBox(), item.shown);
            std::string call;
            CFunctionExpression function;
            // A function needs arguments before it can be calculated: with three parameters the
            // call becomes "[1,1,1]". For a constant it stays empty and just "=" is typed.
            if (State().GetEngine().GetFunctionDefinition(item.key, function)) {
                call = "[";
                for (std::size_t i = 0; i < function.GetParameters().size(); ++i)
                    call += i == 0 ? "1" : ",1";
                call += "]";
            }
            QTest::keyClicks(&Formulas(), (call + "=").c_str());
            EXPECT_NE(Text().find(item.name), std::u16string::npos) << Narrow(Text());
            ExpectCalculated(file.path);
        }
    }
    CloseAndStop();
}

TEST_F(ShippedDocumentsTest, BarsWithAnOpenList) {
    StartOver(false);
    // A fixed size makes the pictures comparable from run to run.
    Window().setGeometry(0, 0, 780, 420);
    Choose(Tasks().CategoryBox(), u"Physics");
    Choose(Tasks().SubCategoryBox(), u"Kinematics");
    Choose(Tasks().TaskBox(), u"Motion");
    Choose(Symbols().CategoryBox(), u"Constants");
    Choose(Symbols().FileBox(), u"Physical");
    // The frame with the box's open list drawn where it opened.
    const auto shootWithList = [&](BarComboBox& box, const char* name) {
        box.showPopup();
        // The open list is a top-level window of its own, so a grab of the main window does not
        // contain it.
        QWidget* list = box.view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        QPixmap shot;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            // On a display: the screen itself, list and all.
            const QRect area = Window().geometry().united(list->geometry());
            // The united rectangle keeps the part of the list that reaches beyond the window's
            // edge.
            shot =
                Window().screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        } else {
            shot = Window().grab();
            QPainter painter(&shot);
            // The list's corner is taken to screen coordinates and from there into the window's,
            // which places it in the picture where it opened.
            painter.drawPixmap(Window().mapFromGlobal(list->mapToGlobal(QPoint(0, 0))),
                               list->grab());
        }
        // Pictures are written only when the variable names a folder; otherwise the run still
        // checks that the lists open and that the focus returns.
        if (const char* folder = std::getenv("TARQUIL_SHOTS"))
            shot.save(QString::fromUtf8(folder) + "/" + name + ".png");
        box.hidePopup();
        Settle();
    };
    shootWithList(Tasks().VariantBox(), "tasks_bar_open");
    shootWithList(Symbols().SymbolBox(), "symbols_bar_open");
    EXPECT_TRUE(FocusInFormulas());
    CloseAndStop();
}

}  // namespace
}  // namespace tq
