/*
 * Builds the result-type tabs and moves each one's record to and from its controls. The base class
 * loads the template and drives the sequence, while each kind lists its fields in Exchange and,
 * where it has typed numbers, their ranges in CheckRecord. A constructor copies the record, fills
 * the combo boxes, sets up the number fields and calls Init last. Validate later runs the same
 * Exchange in the other direction and then checks the record.
 */
#include "settings_dialog/ResultTabPages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "controls/CSpinButtonCtrl.h"
#include "controls/DialogTemplate.h"
#include "resources/CStringTable.h"
#include "settings_dialog/CDialogPropertyPage.h"

namespace tq {

namespace {

// Angle measures: radians, degrees, grads.
constexpr std::initializer_list<std::int32_t> kAngleTexts{305, 306, 307};

}  // namespace

CResultTabPage::CResultTabPage(std::int32_t templateId, QWidget* parent)
    : QWidget(parent), templateId_(templateId) {
    QWidget* body = LoadDialogTemplate(templateId, *this);
    // The layout belongs to the tab.
    auto* column = std::make_unique<QVBoxLayout>(this).release();
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
}

// Called from the derived constructors rather than the base one, because Exchange is still pure
// virtual while the base is being built. The combo boxes must be filled by then, or the stored
// index would select nothing.
void CResultTabPage::Init() {
    DataExchange exchange(DataExchange::Direction::kToControls, *this, templateId_);
    Exchange(exchange);
}

// Texts that are no numbers are caught first, ranges only after the whole record has been moved.
// After a refusal the record may therefore hold some new values, even the one out of range, so
// rely on it only after a pass.
std::optional<CResultTabPage::Refusal> CResultTabPage::Validate() {
    DataExchange exchange(DataExchange::Direction::kFromControls, *this, templateId_);
    Exchange(exchange);
    if (QWidget* failed = exchange.FailedControl())
        return Refusal{CDialogPropertyPage::kNotAWholeNumber, std::nullopt, failed};
    return CheckRecord();
}

// Both ends are allowed: 1 and 100 pass, 0 and 101 are refused. The refusal carries kMax for the
// message and the control at fault.
std::optional<CResultTabPage::Refusal> CResultTabPage::InRange(std::int32_t value,
                                                               std::int32_t stringId,
                                                               std::int32_t ctrlId) {
    if (value >= kMin && value <= kMax)
        return std::nullopt;
    return Refusal{stringId, kMax, FindControlById(*this, ctrlId)};
}

void CResultTabPage::FillCombo(std::int32_t ctrlId, std::initializer_list<std::int32_t> strings) {
    auto& combo = FindControl<QComboBox>(*this, templateId_, ctrlId);
    StringTableRef table;
    for (std::int32_t id : strings)
        combo.addItem(QString::fromStdU16String(table->GetString(id)));
}

// Three characters are enough for 100 but also let 999 or -5 be typed, so the length limit does
// not replace the check in InRange.
void CResultTabPage::NumberField(std::int32_t editId, std::int32_t spinId) {
    auto& edit = FindControl<QLineEdit>(*this, templateId_, editId);
    auto& spin = FindControl<CSpinButtonCtrl>(*this, templateId_, spinId);
    edit.setMaxLength(kChars);
    spin.SetRange(kMin, kMax);
    spin.SetBuddy(&edit);
}

CRealResultTabPage::CRealResultTabPage(const RealResultTypeParams& params, QWidget* parent)
    : CResultTabPage(kTemplate, parent), record(params) {
    FillCombo(1135, kAngleTexts);
    NumberField(1130, 1129);
    NumberField(1132, 1133);
    Init();
}

// These ids must match the ones given to NumberField and FillCombo in the constructor, as both
// look them up in the same template.
void CRealResultTabPage::Exchange(DataExchange& exchange) {
    exchange.Integer(1130, record.Precision);
    exchange.Integer(1132, record.ExpCount);
    exchange.Check(1137, record.ShowMeasure);
    exchange.ComboIndex(1135, record.AngleMeasure);
}

// Only the first refusal is reported, in the order of the checks.
std::optional<CResultTabPage::Refusal> CRealResultTabPage::CheckRecord() {
    if (auto refusal = InRange(record.Precision, kPrecisionText, 1130))
        return refusal;
    return InRange(record.ExpCount, kExpCountText, 1132);
}

CIntegerResultTabPage::CIntegerResultTabPage(const IntegerResultTypeParams& params, QWidget* parent)
    : CResultTabPage(kTemplate, parent), record(params) {
    // Binary, octal, decimal, hexadecimal.
    FillCombo(1138, {325, 326, 327, 328});
    Init();
}

// No number is typed on this tab and CheckRecord is not overridden, so Validate has nothing to
// refuse here.
void CIntegerResultTabPage::Exchange(DataExchange& exchange) {
    exchange.ComboIndex(1138, record.Notation);
    exchange.Check(1128, record.ShowMeasure);
}

CRationalResultTabPage::CRationalResultTabPage(const RationalResultTypeParams& params,
                                               QWidget* parent)
    : CResultTabPage(kTemplate, parent), record(params) {
    // The id 1149 is a combo box in this template but a spin button on the complex tab; ids are
    // looked up per template, so the two do not clash.
    FillCombo(1149, {311, 312});
    Init();
}

void CRationalResultTabPage::Exchange(DataExchange& exchange) {
    exchange.ComboIndex(1149, record.FractionType);
}

CComplexResultTabPage::CComplexResultTabPage(const ComplexResultTypeParams& params, QWidget* parent)
    : CResultTabPage(kTemplate, parent), record(params) {
    FillCombo(1146, kAngleTexts);
    FillCombo(1154, {308, 309, 310});
    NumberField(1144, 1147);
    NumberField(1145, 1148);
    NumberField(1168, 1149);
    Init();
}

// The order matters when a text is refused: with letters in 1145, Precision is already stored,
// while ExpCount and everything after it, ResultsCount included, keep their old values.
void CComplexResultTabPage::Exchange(DataExchange& exchange) {
    exchange.Integer(1144, record.Precision);
    exchange.Integer(1145, record.ExpCount);
    exchange.Check(1143, record.ShowMeasure);
    exchange.ComboIndex(1146, record.AngleMeasure);
    exchange.ComboIndex(1154, record.ComplexForm);
    exchange.Integer(1168, record.ResultsCount);
}

std::optional<CResultTabPage::Refusal> CComplexResultTabPage::CheckRecord() {
    if (auto refusal = InRange(record.Precision, kPrecisionText, 1144))
        return refusal;
    if (auto refusal = InRange(record.ExpCount, kExpCountText, 1145))
        return refusal;
    return InRange(record.ResultsCount, kResultsCountText, 1168);
}

}  // namespace tq
