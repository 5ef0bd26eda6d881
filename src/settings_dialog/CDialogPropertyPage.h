#pragma once
// The base of the settings dialog's pages: a page object exists from the
// dialog's start, its controls only from its first showing, when they are
// made from the page's dialog template and filled from the dialog's
// snapshot of the settings. ValidatePage checks what the user typed before
// the page is left or confirmed; OnOK writes what the controls show in
// another form (seconds, a text buffer) back into the snapshot.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "controls/DialogTemplate.h"
#include "platform/AtomicInt32.h"
#include "resources/CStringTable.h"
#include "settings/SettingsValues.h"
#include "settings_dialog/DataExchange.h"
#include "settings_dialog/SettingsDialogServices.h"

namespace tq {

// A whole number of the settings snapshot, plain or atomic.
class NumberSlot {
public:
    NumberSlot(std::int32_t& plain) : plain_(&plain) {}
    NumberSlot(AtomicInt32& atomic) : atomic_(&atomic) {}

    std::int32_t Get() const { return plain_ ? *plain_ : *atomic_; }
    void Set(std::int32_t value) {
        if (plain_)
            *plain_ = value;
        else
            *atomic_ = value;
    }

private:
    std::int32_t* plain_ = nullptr;
    AtomicInt32* atomic_ = nullptr;
};

class CDialogPropertyPage : public QWidget {
public:
    // The message of a text that should be a whole number and is not.
    static constexpr std::int32_t kNotAWholeNumber = 4181;
    // The longest message a page shows, in UTF-16 units.
    static constexpr qsizetype kMessageLimit = 400;

    // A whole number of the settings edited as text, with arrows beside the
    // edit: shown as the stored value divided by `scale`, and kept only in
    // [lower, upper] (else message `message` with `upper`).
    struct NumberField {
        std::int32_t edit;
        std::int32_t spin;
        std::int32_t lower;
        std::int32_t upper;
        int chars;
        std::int32_t message;
        NumberSlot (*field)(SettingsValues&);
        std::int32_t scale = 1;
    };

    // The page's number fields are exchanged after DoDataExchange's controls.
    explicit CDialogPropertyPage(std::int32_t templateId,
                                 std::span<const NumberField> numbers = {});
    ~CDialogPropertyPage() override;
    CDialogPropertyPage(const CDialogPropertyPage&) = delete;
    CDialogPropertyPage& operator=(const CDialogPropertyPage&) = delete;

    std::int32_t TemplateId() const { return templateId_; }

    // Makes the controls inside `frame` and fills them from `values`; both
    // and the services outlive the page. Throws DialogTemplateError when the
    // template is missing or lacks a control.
    void Create(QWidget& frame, SettingsValues& values, const SettingsDialogServices& services);
    bool IsCreated() const { return values_ != nullptr; }

    // Moves the values towards the controls, or from them; false (the
    // message shown, the control focused) when a text was no whole number.
    bool UpdateData(bool saveAndValidate);

    // True when the edited values may be kept; false after the page has
    // shown its own message. By default the number fields are checked.
    virtual bool ValidatePage();
    // Writes the values the page keeps in another form into the snapshot;
    // by default the number fields.
    virtual void OnOK();

protected:
    // After the controls exist: the exchange towards them.
    virtual void OnInitDialog() { UpdateData(false); }
    virtual void DoDataExchange(DataExchange&) {}
    // The page's controls; the template by default.
    virtual QWidget* MakeBody();

    SettingsValues& Values() { return *values_; }
    const SettingsDialogServices& Services() { return *services_; }
    CStringTable& Strings() { return *strings_; }

    // The control of the page's template with that id and class.
    template <typename Control>
    Control& GetControl(std::int32_t ctrlId) {
        return FindControl<Control>(*this, templateId_, ctrlId);
    }

    // String `stringId` with `%d` given the number `limit` (printf style),
    // cut at kMessageLimit, shown through the services' message box.
    void ShowMessage(std::int32_t stringId, std::optional<std::int32_t> limit = std::nullopt);
    // The value lies in [lower, upper]; otherwise the message `stringId`
    // with `upper` is shown and `control` focused.
    bool CheckRange(std::int32_t value, std::int32_t lower, std::int32_t upper,
                    std::int32_t stringId, QWidget& control);

private:
    std::int32_t templateId_;
    std::span<const NumberField> numbers_;
    // What the number fields' edits hold, in the order of numbers_.
    std::vector<std::u16string> numberTexts_;
    StringTableRef strings_;
    SettingsValues* values_ = nullptr;
    std::optional<SettingsDialogServices> services_;
};

// The message text: `format` with each `%d` given `limit`, cut at the limit
// of a page's messages.
std::u16string FormatPageMessage(const std::u16string& format, std::optional<std::int32_t> limit);

// Makes a page from its template's id.
using PropertyPageFactory = std::unique_ptr<CDialogPropertyPage> (*)(std::int32_t templateId);

}  // namespace tq
