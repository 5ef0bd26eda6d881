/*
 * Joins three parts that share one row index: the model's rows, the blank items of the units list
 * and the trees in the cache. Selecting categories runs RefreshUnits, which lists the rows anew
 * and drops the old trees; the list then asks the cache for a tree, and the cache calls
 * BuildUnitTree, which reads the model's row. Accepting turns the selected index into the choice,
 * which stays readable after the dialog closes.
 */
#include "units_ui/CUnitChoiceDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include "controls/DialogTemplate.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/UnitTrees.h"
#include "formula/window/WindowCompanions.h"
#include "platform/WaitCursor.h"
#include "resources/CStringTable.h"
#include "units_ui/CUnitsListBox.h"

namespace tq {

namespace {

std::int32_t Id(CUnitChoiceDialog::Control control) {
    return static_cast<std::int32_t>(control);
}

}  // namespace

CUnitChoiceDialog::CUnitChoiceDialog(QWidget* parent, FormulaHost& window,
                                     const gfx::QtTextMetrics* metrics, CalcService& engine,
                                     MessageBoxes& messages, const UnitChoiceRequest& request)
    : QDialog(parent),
      window_(window),
      messages_(messages),
      trees_([this](std::int32_t index) { return BuildUnitTree(index); }) {
    // Makes the layout's one special class; for other class names it returns null.
    const auto makeList = [](const QString& className, QWidget* p) -> QWidget* {
        return className == QLatin1String("CUnitsListBox")
                   ? std::make_unique<CUnitsListBox>(p).release()
                   : nullptr;
    };
    // The style's margins around the layout, whose own are none.
    auto* layout = new QVBoxLayout(this);
    // A layout that is missing or lacks a control leaves the fallback below.
    std::unique_ptr<QWidget> form;
    try {
        form.reset(LoadDialogTemplate(kTemplate, *this, makeList));
        categories_ = &FindControl<QListWidget>(*form, kTemplate, Id(Control::Categories));
        units_ = &FindControl<CUnitsListBox>(*form, kTemplate, Id(Control::Units));
        ok_ = &FindControl<QPushButton>(*form, kTemplate, Id(Control::Ok));
        cancel_ = &FindControl<QPushButton>(*form, kTemplate, Id(Control::Cancel));
        setWindowTitle(form->windowTitle());
        resize(form->size());
        layout->addWidget(form.release());
    } catch (const DialogTemplateError&) {
        // The form still owns the controls found so far and deletes them when the constructor
        // ends, so pointers to them must not stay.
        categories_ = nullptr;
        units_ = nullptr;
        ok_ = nullptr;
        cancel_ = nullptr;
    }
    if (!categories_ || !units_ || !ok_ || !cancel_) {
        // A library without the layout: the same controls, plainly laid out.
        auto* grid = new QGridLayout;
        layout->addLayout(grid);
        categories_ = new QListWidget(this);
        categories_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        units_ = new CUnitsListBox(this);
        ok_ = new QPushButton(QStringLiteral("OK"), this);
        cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
        grid->addWidget(categories_, 0, 0);
        grid->addWidget(units_, 0, 1);
        grid->addWidget(ok_, 1, 0);
        grid->addWidget(cancel_, 1, 1);
    }
    ok_->setDefault(true);
    // The cache's builder reads model_, which is made further down; that works because trees are
    // asked for by row and the list has no rows yet.
    units_->SetTrees(&trees_, metrics);
    connect(ok_, &QPushButton::clicked, this, &CUnitChoiceDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &CUnitChoiceDialog::reject);
    connect(units_, &QListWidget::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            accept();
    });

    StringTableRef strings;
    {
        const WaitCursor wait;
        model_ = std::make_unique<UnitChoiceModel>(engine, request,
                                                   strings->GetString(kDefaultCategoryString),
                                                   strings->GetString(kNoUnitString));
        for (const UnitChoiceModel::Category& category : model_->GetCategories()) {
            // The item joins the list through its constructor; setSelected has an effect only on
            // an item already in a list.
            auto* item = new QListWidgetItem(QString::fromStdU16String(category.name), categories_);
            item->setSelected(category.selected);
        }
    }
    // Told before RefreshUnits, whose own listing replaces the model's failure code.
    TellFailure();
    RefreshUnits();
    // Connected only after the preselection and the first listing, so that filling the categories
    // does not list the units once per selected item.
    connect(categories_, &QListWidget::itemSelectionChanged, this,
            &CUnitChoiceDialog::RefreshUnits);
    categories_->setFocus();
}

// The list is a child widget, deleted by the base class after trees_ and model_ have gone, so it
// must let go of the cache here.
CUnitChoiceDialog::~CUnitChoiceDialog() {
    // The list may ask for a tree while it goes.
    units_->SetTrees(nullptr, nullptr);
}

void CUnitChoiceDialog::RefreshUnits() {
    const WaitCursor wait;
    // The rows go before their trees, so that no item is left whose tree has been freed.
    units_->clear();
    units_->SetCheckedRow(-1);
    trees_.Clear();
    std::vector<std::u16string> names;
    for (int i = 0; i < categories_->count(); ++i) {
        const QListWidgetItem* item = categories_->item(i);
        // The shown text is the key the model looks for, so a category must be displayed exactly
        // as it is named.
        if (item->isSelected())
            names.push_back(item->text().toStdU16String());
    }
    // With no category selected the list stays empty, and no listing is made that could report a
    // failure.
    if (names.empty())
        return;
    model_->ListUnits(names);
    // The items carry no data: item i stands for the model's row i and for tree i, so the order
    // must not be changed by sorting.
    for (std::size_t i = 0; i < model_->GetRows().size(); ++i)
        units_->addItem(new QListWidgetItem);
    units_->SetCheckedRow(model_->GetCheckedRow());
    TellFailure();
}

void CUnitChoiceDialog::TellFailure() {
    // The failure code is also the id of its message in the string table.
    if (const std::int32_t code = model_->GetFailure()) {
        StringTableRef strings;
        messages_.Show({code, strings->GetString(code), WindowMessageBox::Icon::kHand});
    }
}

std::unique_ptr<CFormulaTree> CUnitChoiceDialog::BuildUnitTree(std::int32_t index) {
    const std::vector<UnitChoiceModel::Row>& rows = model_->GetRows();
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size())
        return nullptr;
    std::unique_ptr<CFormulaTree> tree =
        BuildMeasureTree(window_, rows[static_cast<std::size_t>(index)].measure, 1, 1, std::nullopt,
                         UnitRowFace(units_ ? units_->font() : font(), 1));
    if (tree)
        ArrangeUnitRow(*tree, units_ ? units_->Metrics() : nullptr);
    return tree;
}

void CUnitChoiceDialog::accept() {
    // Without a selected row the user is told so and the dialog stays open.
    const QList<QListWidgetItem*> selected = units_->selectedItems();
    if (selected.isEmpty()) {
        StringTableRef strings;
        messages_.Show({kNoUnitChosenString, strings->GetString(kNoUnitChosenString),
                        WindowMessageBox::Icon::kHand});
        return;
    }
    // Set before the base class closes the dialog, so that the caller finds it once the dialog
    // ends. It can still be empty if the model has no choice for the row.
    choice_ = model_->ChoiceOf(units_->row(selected.front()));
    QDialog::accept();
}

}  // namespace tq
