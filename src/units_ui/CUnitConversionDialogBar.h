#pragma once
// The unit-conversion bar of the main frame: a quantity, then a "from"
// category and unit and a "to" category and unit among the units the
// engine knows for the quantity's dimension. Each time both units are
// chosen (the "to" unit last) it hands copies of them to its conversion
// handler, after the choosing event has been handled; it never edits the
// document itself. The focus goes back to the frame's view after every
// choice and whenever a list closes. Made from layout 316.

#include <QDockWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/CCaptionComboBox.h"
#include "engine/UnitFormSource.h"
#include "units/UnitConversionModel.h"
#include "units_ui/CUnitsComboBox.h"

namespace tq {

class CFormulaWnd;

class CUnitConversionDialogBar final : public QDockWidget, private UnitTreeOwner {
public:
    enum class Control : std::int32_t {
        Quantity = 1154,
        FromUnit = 1196,
        FromCategory = 1200,
        ToCategory = 1201,
        ToUnit = 1202,
    };
    static constexpr std::int32_t kTemplate = 316;
    static constexpr std::int32_t kDefaultCategoryString = 383;
    static constexpr std::int32_t kQuantityCaption = 513;
    static constexpr std::int32_t kFromCategoryCaption = 514;
    static constexpr std::int32_t kToCategoryCaption = 515;
    static constexpr std::int32_t kFromUnitCaption = 516;
    static constexpr std::int32_t kToUnitCaption = 517;
    // The bar's title: the string of the command that shows it.
    static constexpr std::int32_t kTitle = 34124;

    using ConversionHandler = std::function<void(const UnitConversion&)>;
    using SourceFactory = std::function<std::unique_ptr<UnitFormSource<Real>>()>;

    // `window` is the main formula window (its engine lists the units, its
    // metrics lay out and draw the trees, its message boxes tell a failed
    // listing); `view` gets the focus back. Both must outlive the bar.
    // Throws DialogTemplateError when layout 316 is missing or lacks a box.
    CUnitConversionDialogBar(QWidget* parent, CFormulaWnd& window, QWidget& view);
    ~CUnitConversionDialogBar() override;
    CUnitConversionDialogBar(const CUnitConversionDialogBar&) = delete;
    CUnitConversionDialogBar& operator=(const CUnitConversionDialogBar&) = delete;

    void SetConversionHandler(ConversionHandler handler) { handler_ = std::move(handler); }
    // Where the listings come from in place of the window's engine (tests).
    void SetSourceFactory(SourceFactory factory) { sourceFactory_ = std::move(factory); }

    // Captions from the resource strings, every choice undone, the quantity
    // list filled anew.
    void ResetTexts();
    // The chosen quantity listed anew, its choices undone, the focus left
    // where it is: the engine's units got values since it was listed.
    void RefreshUnits();

    // Copies of the chosen units; nothing while the side has none.
    std::optional<CoeffMeasure<Real>> GetFromUnit() const;
    std::optional<CoeffMeasure<Real>> GetToUnit() const;
    const std::u16string& GetFromCategory() const { return fromCategory_; }
    const std::u16string& GetToCategory() const { return toCategory_; }

    CCaptionComboBox& QuantityBox() { return *quantity_; }
    CCaptionComboBox& FromCategoryBox() { return *fromCategoryBox_; }
    CUnitsComboBox& FromUnitBox() { return *fromUnit_; }
    CCaptionComboBox& ToCategoryBox() { return *toCategoryBox_; }
    CUnitsComboBox& ToUnitBox() { return *toUnit_; }
    const UnitConversionModel& Model() const { return model_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // UnitTreeOwner.
    std::unique_ptr<CFormulaTree> BuildUnitTree(std::int32_t ctrlId, std::int32_t index) override;

    void OnQuantityChanged();
    void ListChosenQuantity();
    void OnFromCategoryChanged();
    void OnFromUnitChanged();
    void OnToCategoryChanged();
    void OnToUnitChanged();
    // Either side's category chosen: its units listed and kept as the side's.
    void OnCategoryChanged(CCaptionComboBox& box, std::u16string& category, CUnitsComboBox& units);

    void FillQuantityBox();
    void FillCategoryBoxes();
    void FillUnits(CUnitsComboBox& box, const std::u16string& category);
    // Unit boxes as tall as their chosen trees; the bar follows its tallest.
    void Relayout();
    void FocusView();

    CFormulaWnd& window_;
    QWidget& view_;
    UnitConversionModel model_;
    std::u16string fromCategory_;
    std::u16string toCategory_;
    CCaptionComboBox* quantity_ = nullptr;
    CCaptionComboBox* fromCategoryBox_ = nullptr;
    CUnitsComboBox* fromUnit_ = nullptr;
    CCaptionComboBox* toCategoryBox_ = nullptr;
    CUnitsComboBox* toUnit_ = nullptr;
    // The unit boxes' height with nothing chosen.
    int unitBoxHeight_ = 0;
    ConversionHandler handler_;
    SourceFactory sourceFactory_;
};

}  // namespace tq
