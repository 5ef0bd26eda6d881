#pragma once
// The four tabs of the result-types page, one per result type: each edits
// its own copy of that type's record (the options new results of the type
// take), and checks it before the tab is left.

#include <QWidget>
#include <cstdint>
#include <optional>

#include "settings/ResultTypeParams.h"
#include "settings_dialog/DataExchange.h"

namespace tq {

class CResultTabPage : public QWidget {
public:
    // The limits of the numbers on the tabs, and their messages.
    static constexpr std::int32_t kMin = 1;
    static constexpr std::int32_t kMax = 100;
    static constexpr int kChars = 3;
    static constexpr std::int32_t kPrecisionText = 248;
    static constexpr std::int32_t kExpCountText = 271;
    static constexpr std::int32_t kResultsCountText = 293;

    // What went wrong: the message's string (0: none) and the control.
    struct Refusal {
        std::int32_t stringId = 0;
        std::optional<std::int32_t> limit;
        QWidget* control = nullptr;
    };

    // Makes the controls from `templateId` and fills them from the record.
    CResultTabPage(std::int32_t templateId, QWidget* parent);

    std::int32_t TemplateId() const { return templateId_; }
    // The values moved from the controls into the record and checked; the
    // refusal when one is no whole number or out of range.
    std::optional<Refusal> Validate();

protected:
    // Fills the lists and moves the record towards the controls; to be
    // called once by each kind after its record is set.
    void Init();
    virtual void Exchange(DataExchange& exchange) = 0;
    // Checks the record after a successful exchange.
    virtual std::optional<Refusal> CheckRecord() { return std::nullopt; }
    // A value in kMin..kMax, else the refusal with that message.
    std::optional<Refusal> InRange(std::int32_t value, std::int32_t stringId, std::int32_t ctrlId);
    // Fills a combo box with strings in order, so that the index is the value.
    void FillCombo(std::int32_t ctrlId, std::initializer_list<std::int32_t> strings);
    // Limits an edit to kChars and gives it arrows stepping kMin..kMax.
    void NumberField(std::int32_t editId, std::int32_t spinId);

private:
    std::int32_t templateId_;
};

class CRealResultTabPage final : public CResultTabPage {
public:
    static constexpr std::int32_t kTemplate = 211;
    CRealResultTabPage(const RealResultTypeParams& record, QWidget* parent);
    RealResultTypeParams record;

protected:
    void Exchange(DataExchange& exchange) override;
    std::optional<Refusal> CheckRecord() override;
};

class CIntegerResultTabPage final : public CResultTabPage {
public:
    static constexpr std::int32_t kTemplate = 212;
    CIntegerResultTabPage(const IntegerResultTypeParams& record, QWidget* parent);
    IntegerResultTypeParams record;

protected:
    void Exchange(DataExchange& exchange) override;
};

class CRationalResultTabPage final : public CResultTabPage {
public:
    static constexpr std::int32_t kTemplate = 213;
    CRationalResultTabPage(const RationalResultTypeParams& record, QWidget* parent);
    RationalResultTypeParams record;

protected:
    void Exchange(DataExchange& exchange) override;
};

class CComplexResultTabPage final : public CResultTabPage {
public:
    static constexpr std::int32_t kTemplate = 214;
    CComplexResultTabPage(const ComplexResultTypeParams& record, QWidget* parent);
    ComplexResultTypeParams record;

protected:
    void Exchange(DataExchange& exchange) override;
    std::optional<Refusal> CheckRecord() override;
};

}  // namespace tq
