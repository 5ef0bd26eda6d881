/*
 * Paints a button as a colour swatch with text and a drop-down arrow, and runs the popup a click
 * opens. Open creates the popup with a callback to FromPopup, which stores colours through Take
 * and passes the messages on to the owner through Tell. The popup deletes itself when it closes,
 * so popup_ is a guarded pointer, cleared at the final message. mode_ decides which of the two
 * stored colours the popup starts from and changes.
 */
#include "controls/CColourPicker.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <memory>

#include "controls/ColourMessages.h"
#include "controls/ColourTable.h"
#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"

namespace tq {

namespace {

// The width and height of a window edge.
constexpr int kEdge = 2;

ColorRef FromQColor(const QColor& colour) {
    return Rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue()));
}

}  // namespace

// Both colours start from the application's palette, so an untouched picker looks like an ordinary
// button.
CColourPicker::CColourPicker(QWidget* parent)
    : QPushButton(parent),
      colour_(FromQColor(QApplication::palette().button().color())),
      textColour_(FromQColor(QApplication::palette().buttonText().color())),
      defaultText_(ResourceText(kDefaultCellTextId).toStdU16String()),
      customText_(ResourceText(kCustomCellTextId).toStdU16String()) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] { Open(); });
}

CColourPicker::~CColourPicker() = default;

ColorRef CColourPicker::GetColour() const {
    return mode_ == SelectionMode::kText ? textColour_ : colour_;
}

void CColourPicker::SetColour(ColorRef colour) {
    if (mode_ == SelectionMode::kText)
        SetTextColour(colour);
    else
        SetBackgroundColour(colour);
}

void CColourPicker::SetBackgroundColour(ColorRef colour) {
    colour_ = colour;
    update();
}

void CColourPicker::SetTextColour(ColorRef colour) {
    textColour_ = colour;
    update();
}

// Never below 10 pixels: a scroll bar extent of 8 gives 10, one of 16 stays 16.
int CColourPicker::ArrowSize() const {
    const int thumb = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return std::max(5 * kEdge, thumb);
}

// An arrow of 16 gives a button of 64 by 20.
QSize CColourPicker::sizeHint() const {
    const int arrow = ArrowSize();
    return QSize(std::max(4 * arrow, 2 * (kEdge + arrow)), arrow + 2 * kEdge);
}

// QRect's corner points are inclusive, hence the extra 1. In a button of 64 by 20 with an arrow of
// 16, the square runs from 46 to 61 across and from 2 to 17 down.
QRect CColourPicker::ArrowRect() const {
    const int arrow = ArrowSize();
    return QRect(QPoint(width() - arrow - kEdge, kEdge),
                 QPoint(width() - kEdge - 1, height() - kEdge - 1));
}

// One popup at a time: a click while one is open does nothing.
void CColourPicker::Open() {
    if (popup_)
        return;
    popupActive_ = true;
    update();
    // The picker owns it as its Qt parent until it closes and deletes itself.
    popup_ = std::make_unique<CColourPopup>(
                 *this, mapToGlobal(QPoint(0, height())), GetColour(), defaultText_, customText_,
                 *dialog_,
                 [this](WindowMessageId message, ColorRef colour) { FromPopup(message, colour); })
                 .release();
    // Told only after popup_ is set, so that the owner can reach the new popup from its handler.
    Tell(WM_COLOUR_DROPDOWN, GetColour());
}

// Repaints at once instead of waiting for the update SetColour schedules, so the new colour is on
// screen before the owner is told.
void CColourPicker::Take(ColorRef colour) {
    SetColour(colour);
    repaint();
}

void CColourPicker::FromPopup(WindowMessageId message, ColorRef colour) {
    switch (message) {
        case WM_COLOUR_CHANGED:
            // Without tracking, the picker keeps its colour while the owner still hears of the hot
            // one.
            if (trackSelection_)
                Take(colour);
            Tell(WM_COLOUR_CHANGED, colour);
            break;
        case WM_COLOUR_ACCEPTED:
        case WM_COLOUR_CANCELLED:
            // The popup is closing and deletes itself.
            popup_ = nullptr;
            popupActive_ = false;
            // A cancel brings the popup's initial colour, so taking it also undoes what tracking
            // changed. The owner hears of the close-up first and the outcome second, and by then
            // Popup() is null.
            Take(colour);
            Tell(WM_COLOUR_CLOSEUP, colour);
            Tell(message, colour);
            break;
        default:
            break;
    }
}

// A picker without the control id property reports 0.
void CColourPicker::Tell(WindowMessageId message, ColorRef colour) {
    if (notify_)
        notify_(message, colour, property(kCtrlIdProperty).toInt());
}

void CColourPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const bool enabled = isEnabled();
    // The arrow stays pressed as long as the popup is open, although the mouse button is up.
    const bool pushed = popupActive_ || isDown();

    // The drop-down arrow's square.
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = ArrowRect();
    face.state = (enabled ? QStyle::State_Enabled : QStyle::State_None) |
                 (pushed ? QStyle::State_Sunken : QStyle::State_Raised);
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &face, &painter, this);
    QStyleOption arrow = face;
    arrow.rect = face.rect.adjusted(3, 3, -3, -3).translated(pushed ? 1 : 0, pushed ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);

    // A sunken edge around the whole button.
    const QRect all = rect().adjusted(0, 0, -1, -1);
    painter.setPen(pal.dark().color());
    painter.drawLine(all.topLeft(), all.topRight());
    painter.drawLine(all.topLeft(), all.bottomLeft());
    painter.setPen(pal.light().color());
    painter.drawLine(all.bottomLeft(), all.bottomRight());
    painter.drawLine(all.topRight(), all.bottomRight());

    QRect swatch = rect().adjusted(kEdge, kEdge, -kEdge, -kEdge);
    // Ends where the arrow begins: at a width of 64 with an arrow of 16 the swatch runs from 2 to
    // 45.
    swatch.setRight(swatch.right() - ArrowSize());
    // The default colour is a mark and not a colour to paint: the swatch then shows the button's
    // face, and the text below turns black.
    const bool plain = !enabled || colour_ == kDefaultColour;
    painter.fillRect(swatch, plain ? pal.button().color()
                                   : QColor(RedOf(colour_), GreenOf(colour_), BlueOf(colour_)));

    if (!text().isEmpty()) {
        if (!enabled) {
            // Disabled text is drawn twice, a light copy one pixel down and right and a dark one
            // over it, which makes it look engraved.
            painter.setPen(pal.light().color());
            painter.drawText(swatch.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
            painter.setPen(pal.dark().color());
        } else {
            const ColorRef ink = textColour_ == kDefaultColour ? Rgb(0, 0, 0) : textColour_;
            painter.setPen(QColor(RedOf(ink), GreenOf(ink), BlueOf(ink)));
        }
        painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

}  // namespace tq
