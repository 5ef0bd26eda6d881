#pragma once
// A button that shows a colour and opens the colour popup when clicked. It
// tells its owner of the popup's dropping down, hot colour, close-up,
// acceptance and cancel, with its control id. The colour 0xFF000000 stands
// for the default colour and is kept as it is.

#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <functional>
#include <string>

#include "controls/CColourPopup.h"
#include "controls/ColourDialog.h"
#include "controls/ColourMessages.h"
#include "platform/ColorRef.h"

namespace tq {

class CColourPicker : public QPushButton {
public:
    // WM_COLOUR_CHANGED, _DROPDOWN, _CLOSEUP, _ACCEPTED or _CANCELLED with the
    // colour and the picker's control id.
    using Notify = std::function<void(WindowMessageId, ColorRef, std::int32_t ctrlId)>;
    enum class SelectionMode : std::uint8_t { kText = 1, kColour = 2 };

    explicit CColourPicker(QWidget* parent = nullptr);
    ~CColourPicker() override;

    // The current colour: the colour, or the text colour in text mode.
    ColorRef GetColour() const;
    void SetColour(ColorRef colour);
    ColorRef GetBackgroundColour() const { return colour_; }
    void SetBackgroundColour(ColorRef colour);
    void SetTextColour(ColorRef colour);
    void SetDefaultText(const std::u16string& text) { defaultText_ = text; }
    void SetCustomText(const std::u16string& text) { customText_ = text; }
    void SetTrackSelection(bool track) { trackSelection_ = track; }
    void SetSelectionMode(SelectionMode mode) { mode_ = mode; }
    void SetNotify(Notify notify) { notify_ = std::move(notify); }
    // The custom cell's dialog; the picker's own Qt dialog until set. Must
    // outlive the picker's popups.
    void SetColourDialog(ColourDialog& dialog) { dialog_ = &dialog; }
    // The open popup; null while none is.
    CColourPopup* Popup() const { return popup_; }
    bool IsPopupActive() const { return popupActive_; }
    // The drop-down arrow's square, in client coordinates.
    QRect ArrowRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Open();
    void FromPopup(WindowMessageId message, ColorRef colour);
    void Tell(WindowMessageId message, ColorRef colour);
    void Take(ColorRef colour);
    int ArrowSize() const;

    bool popupActive_ = false;
    bool trackSelection_ = false;
    ColorRef colour_;
    ColorRef textColour_;
    SelectionMode mode_ = SelectionMode::kColour;
    std::u16string defaultText_;
    std::u16string customText_;
    Notify notify_;
    QtColourDialog qtDialog_;
    ColourDialog* dialog_ = &qtDialog_;
    QPointer<CColourPopup> popup_;
};

}  // namespace tq
