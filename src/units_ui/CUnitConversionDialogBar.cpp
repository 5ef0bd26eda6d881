/*
 * Leads the user through five boxes: a quantity, then a category and unit to convert from, then a
 * category and unit to convert to. Choosing a quantity refills the model and both category boxes,
 * choosing a category fills its unit box, and choosing the last unit hands a copied conversion to
 * handler_ through the event loop. The unit boxes draw trees that they ask of BuildUnitTree by
 * control id and index, so box rows, fromCategory_, toCategory_ and the model's lists must change
 * together. Focus is given back to the view after each choice.
 */
#include "units_ui/CUnitConversionDialogBar.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHideEvent>
#include <QLayout>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "controls/DialogTemplate.h"
#include "formula/tree/CFormulaTree.h"
#include "formula/window/UnitTrees.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/WaitCursor.h"
#include "platform/gfx/QtBackend.h"
#include "resources/CStringTable.h"
#include "settings/CSettings.h"
#include "units_ui/CUnitsListBox.h"

namespace tq {

namespace {

std::int32_t Id(CUnitConversionDialogBar::Control control) {
    return static_cast<std::int32_t>(control);
}

std::u16string Text(std::int32_t id) {
    return StringTableRef()->GetString(id);
}

// The position of the box's only real item; -1 when it has not one alone.
int OnlyItem(const CCaptionComboBox& box) {
    // The caption is an item of the box too, but not a real one: with the caption at 0 and a
    // single category at 1, the result is 1.
    if (box.GetCount() != 1)
        return -1;
    for (int i = 0; i < box.count(); ++i)
        if (box.GetItemData(i) != CCaptionComboBox::kCaptionData)
            return i;
    return -1;
}

}  // namespace

CUnitConversionDialogBar::CUnitConversionDialogBar(QWidget* parent, CFormulaWnd& window,
                                                   QWidget& view)
    : QDockWidget(parent),
      window_(window),
      view_(view),
      model_(&Text, Text(kDefaultCategoryString)) {
    // QMainWindow saves and restores a dock's place under this name, so changing it would lose a
    // stored place.
    setObjectName(QStringLiteral("UnitConversionBar"));
    setWindowTitle(QString::fromStdU16String(Text(kTitle)));
    setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    // Makes the two box classes the layout names; for other class names it returns null.
    const auto makeBox = [](const QString& className, QWidget* p) -> QWidget* {
        if (className == QLatin1String("CUnitsComboBox"))
            return std::make_unique<CUnitsComboBox>(p).release();
        if (className == QLatin1String("CCaptionComboBox"))
            return std::make_unique<CCaptionComboBox>(p).release();
        return nullptr;
    };
    // There is no plain fallback here: an error while loading or finding a control leaves the
    // constructor, and the form is freed by its owner. Only setWidget passes it on to the dock.
    std::unique_ptr<QWidget> form(LoadDialogTemplate(kTemplate, *this, makeBox));
    quantity_ = &FindControl<CCaptionComboBox>(*form, kTemplate, Id(Control::Quantity));
    fromCategoryBox_ = &FindControl<CCaptionComboBox>(*form, kTemplate, Id(Control::FromCategory));
    fromUnit_ = &FindControl<CUnitsComboBox>(*form, kTemplate, Id(Control::FromUnit));
    toCategoryBox_ = &FindControl<CCaptionComboBox>(*form, kTemplate, Id(Control::ToCategory));
    toUnit_ = &FindControl<CUnitsComboBox>(*form, kTemplate, Id(Control::ToUnit));
    setWidget(form.release());

    // Null when the window measures text by some other class; the boxes are then given no metrics.
    const auto* metrics =
        dynamic_cast<const gfx::QtTextMetrics*>(&window_.GetState().GetTextMetrics());
    // The id is how BuildUnitTree tells the two boxes apart when they ask for a tree.
    fromUnit_->SetOwner(this, Id(Control::FromUnit), metrics);
    toUnit_->SetOwner(this, Id(Control::ToUnit), metrics);
    // Taken while no unit is chosen; Relayout never makes a unit box lower than this.
    unitBoxHeight_ = fromUnit_->sizeHint().height();

    // The activated signal comes from the user's choice, not from an index set in code, so code
    // that selects an item must do the handler's work itself.
    const std::pair<QComboBox*, void (CUnitConversionDialogBar::*)()> boxes[] = {
        {quantity_, &CUnitConversionDialogBar::OnQuantityChanged},
        {fromCategoryBox_, &CUnitConversionDialogBar::OnFromCategoryChanged},
        {fromUnit_, &CUnitConversionDialogBar::OnFromUnitChanged},
        {toCategoryBox_, &CUnitConversionDialogBar::OnToCategoryChanged},
        {toUnit_, &CUnitConversionDialogBar::OnToUnitChanged},
    };
    for (const auto& [box, handler] : boxes) {
        connect(box, &QComboBox::activated, this, [this, handler = handler] {
            // Nothing a choice does may leave the event loop's handler.
            try {
                (this->*handler)();
            } catch (const std::exception&) {
                FocusView();
            }
        });
        // The list's window hides however it closes.
        box->view()->window()->installEventFilter(this);
    }
    ResetTexts();
}

// The boxes are child widgets and are deleted by the base class, after the model and category
// names have gone; without an owner they cannot ask for a tree in between.
CUnitConversionDialogBar::~CUnitConversionDialogBar() {
    fromUnit_->SetOwner(nullptr, 0, nullptr);
    toUnit_->SetOwner(nullptr, 0, nullptr);
}

// Also gives the boxes their first contents, at the end of the constructor. All choices are
// dropped, the quantity included.
void CUnitConversionDialogBar::ResetTexts() {
    setWindowTitle(QString::fromStdU16String(Text(kTitle)));
    quantity_->SetCaption(Text(kQuantityCaption));
    fromCategoryBox_->SetCaption(Text(kFromCategoryCaption));
    fromUnit_->SetCaption(Text(kFromUnitCaption));
    toCategoryBox_->SetCaption(Text(kToCategoryCaption));
    toUnit_->SetCaption(Text(kToUnitCaption));
    fromCategoryBox_->ResetContent();
    toCategoryBox_->ResetContent();
    fromUnit_->ResetUnits();
    toUnit_->ResetUnits();
    fromCategory_.clear();
    toCategory_.clear();
    FillQuantityBox();
    Relayout();
}

// Gives a copy, since the model's own unit goes with the next listing.
std::optional<CoeffMeasure<Real>> CUnitConversionDialogBar::GetFromUnit() const {
    const CoeffMeasure<Real>* unit = model_.GetUnit(fromCategory_, fromUnit_->GetCurSel());
    return unit ? std::optional(*unit) : std::nullopt;
}

std::optional<CoeffMeasure<Real>> CUnitConversionDialogBar::GetToUnit() const {
    const CoeffMeasure<Real>* unit = model_.GetUnit(toCategory_, toUnit_->GetCurSel());
    return unit ? std::optional(*unit) : std::nullopt;
}

std::unique_ptr<CFormulaTree> CUnitConversionDialogBar::BuildUnitTree(std::int32_t ctrlId,
                                                                      std::int32_t index) {
    // Any other control id, or a side whose category is not chosen yet, has no tree.
    const std::u16string* category = ctrlId == Id(Control::FromUnit) ? &fromCategory_
                                     : ctrlId == Id(Control::ToUnit) ? &toCategory_
                                                                     : nullptr;
    if (!category || category->empty())
        return nullptr;
    // The index is that of the box's row, which FillUnits keeps equal to the unit's place in the
    // model.
    const CoeffMeasure<Real>* unit = model_.GetUnit(*category, index);
    if (!unit)
        return nullptr;
    const CUnitsComboBox* box = ctrlId == Id(Control::FromUnit) ? fromUnit_ : toUnit_;
    return BuildMeasureTree(window_.GetState(), unit->measure, 1, 1, std::nullopt,
                            UnitRowFace(box ? box->font() : font(), 1));
}

void CUnitConversionDialogBar::OnQuantityChanged() {
    ListChosenQuantity();
    FocusView();
}

// Lists the chosen quantity again without moving the focus, unlike a choice by the user.
void CUnitConversionDialogBar::RefreshUnits() {
    if (quantity_->GetCurSel() >= 0)
        ListChosenQuantity();
}

void CUnitConversionDialogBar::ListChosenQuantity() {
    if (quantity_->GetCurSel() >= 0) {
        const std::u16string name = quantity_->currentText().toStdU16String();
        // The boxes are emptied before the model, so that no row is left whose unit is gone.
        fromCategoryBox_->ResetContent();
        toCategoryBox_->ResetContent();
        fromUnit_->ResetUnits();
        toUnit_->ResetUnits();
        fromCategory_.clear();
        toCategory_.clear();
        model_.Clear();
        std::int32_t failure = 0;
        {
            const WaitCursor wait;
            // A factory that was set takes precedence over the engine. If no source comes back,
            // nothing is listed and no failure is shown.
            std::unique_ptr<UnitFormSource<Real>> source =
                sourceFactory_ ? sourceFactory_()
                               : window_.GetState().GetEngine().MakeUnitFormSource<Real>();
            if (source)
                failure = model_.ListQuantity(*source, name);
        }
        // Shown after the block above has ended, so that the message does not appear under the
        // wait cursor. The code is also the id of its text.
        if (failure != 0)
            window_.GetState().GetMessageBoxes().Show(
                {failure, Text(failure), WindowMessageBox::Icon::kHand});
    }
    FillCategoryBoxes();
    Relayout();
    // A single category leaves nothing to choose, so it is taken at once and its units are filled
    // in. The "to" side waits until a "from" unit is chosen.
    if (const int only = OnlyItem(*fromCategoryBox_); only >= 0) {
        fromCategoryBox_->SetCurSel(only);
        fromCategory_ = fromCategoryBox_->currentText().toStdU16String();
        FillUnits(*fromUnit_, fromCategory_);
        Relayout();
    }
}

void CUnitConversionDialogBar::OnFromCategoryChanged() {
    OnCategoryChanged(*fromCategoryBox_, fromCategory_, *fromUnit_);
}

void CUnitConversionDialogBar::OnToCategoryChanged() {
    OnCategoryChanged(*toCategoryBox_, toCategory_, *toUnit_);
}

void CUnitConversionDialogBar::OnCategoryChanged(CCaptionComboBox& box, std::u16string& category,
                                                 CUnitsComboBox& units) {
    if (box.GetCurSel() >= 0) {
        // Writes through to fromCategory_ or toCategory_. The box's text serves as the model's
        // key, so categories must be shown exactly as named.
        category = box.currentText().toStdU16String();
        FillUnits(units, category);
    }
    Relayout();
    FocusView();
}

void CUnitConversionDialogBar::OnFromUnitChanged() {
    if (fromUnit_->GetCurSel() < 0)
        return FocusView();
    Relayout();
    // A "to" category chosen already keeps its unit.
    if (const int only = OnlyItem(*toCategoryBox_); only >= 0 && toCategoryBox_->GetCurSel() < 0) {
        // Setting the selection sends no activated signal, so the handler is called directly to
        // fill the "to" units.
        toCategoryBox_->SetCurSel(only);
        OnToCategoryChanged();
    }
    FocusView();
}

void CUnitConversionDialogBar::OnToUnitChanged() {
    if (toUnit_->GetCurSel() < 0)
        return FocusView();
    Relayout();
    FocusView();
    std::optional<CoeffMeasure<Real>> from = GetFromUnit();
    std::optional<CoeffMeasure<Real>> to = GetToUnit();
    // Both sides are needed: a "to" unit chosen before any "from" unit starts no conversion.
    if (!from || !to)
        return;
    // Holds copies of both units and categories, so a new listing before the queued call runs
    // cannot change what is converted.
    UnitConversion conversion{std::move(*from), fromCategory_, std::move(*to), toCategory_};
    // Queued so that the box finishes its own signal before the handler runs. With the bar as
    // context, the call is dropped if the bar is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, conversion = std::move(conversion)] {
            if (handler_)
                handler_(conversion);
        },
        Qt::QueuedConnection);
}

void CUnitConversionDialogBar::FillQuantityBox() {
    quantity_->ResetContent();
    for (const std::u16string& name : model_.GetQuantityNames())
        quantity_->AddString(name);
}

void CUnitConversionDialogBar::FillCategoryBoxes() {
    // Both sides offer the same categories, as both units must measure the one quantity chosen.
    for (CCaptionComboBox* box : {fromCategoryBox_, toCategoryBox_}) {
        box->ResetContent();
        for (const std::u16string& name : model_.GetCategories())
            box->AddString(name);
    }
}

void CUnitConversionDialogBar::FillUnits(CUnitsComboBox& box, const std::u16string& category) {
    box.ResetUnits();
    // The texts are added in the model's order, so a row's index in the box is the unit's index in
    // GetUnits.
    std::vector<std::u16string> names;
    for (const CoeffMeasure<Real>& unit : model_.GetUnits(category))
        names.push_back(UnitText(unit.measure));
    box.AddUnits(names);
}

void CUnitConversionDialogBar::Relayout() {
    for (CUnitsComboBox* box : {fromUnit_, toUnit_}) {
        // With a base height of 24, a chosen tree 40 high makes the box 50, one 10 high leaves it
        // at 24, and no chosen tree gives 24 as well.
        const std::optional<NodeRect> extent = box->ExtentOf(box->GetCurSel());
        // The field as tall as the chosen tree and 4 more; the frame's 6
        // around it.
        const int height =
            extent ? std::max(unitBoxHeight_, extent->Height() + 4 + 6) : unitBoxHeight_;
        box->setFixedHeight(height);
    }
    if (QWidget* content = widget()) {
        // Activated at once, so that the new box heights count in the content's size before the
        // dock is told to measure again.
        if (QLayout* layout = content->layout())
            layout->activate();
        content->updateGeometry();
    }
    updateGeometry();
}

void CUnitConversionDialogBar::FocusView() {
    view_.setFocus(Qt::OtherFocusReason);
}

bool CUnitConversionDialogBar::eventFilter(QObject* watched, QEvent* event) {
    // A list closed without a choice sends no activated signal, so its hiding is what returns the
    // focus. The zero timer waits until the closing is done, as the focus could otherwise be moved
    // again.
    if (event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, [this] { FocusView(); });
    // The event is only watched; the base class decides whether it goes on.
    return QDockWidget::eventFilter(watched, event);
}

}  // namespace tq
