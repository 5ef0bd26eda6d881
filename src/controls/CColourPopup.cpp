/*
 * Shows a popup window with a grid of colours and, when they have a text, a default and a custom
 * cell. The grid object answers where cells lie and where arrow keys lead, while this class keeps
 * the hot cell and the chosen colour. Mouse moves and arrow keys go through SetHot, which reports
 * the hot colour; Accept or Cancel then reports the outcome and closes the window. finished_ lets
 * only one outcome through. The window deletes itself on closing, so its owner must drop its
 * pointer at that report.
 */
#include "controls/CColourPopup.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <algorithm>

#include "controls/ColourDialog.h"
#include "controls/ColourMessages.h"
#include "controls/ResourceImages.h"

namespace tq {

namespace {

constexpr int kCellSize = 18;
// The width of a window edge, as the grid's margin.
constexpr int kMargin = 2;

QColor ToQColor(ColorRef colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// A raised edge is light at the top and left and dark at the bottom and right; a sunken one is the
// reverse. The second pair of lines covers the two corners they share.
void DrawEdge(QPainter& painter, const QRect& rect, bool raised, const QPalette& palette) {
    const QColor topLeft = raised ? palette.light().color() : palette.dark().color();
    const QColor bottomRight = raised ? palette.dark().color() : palette.light().color();
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace

// An empty text means its cell is left out. The size passed on is the larger width and the larger
// height of both texts, so 40 by 12 and 60 by 10 give 60 by 12.
ColourPopupGrid CColourPopup::MakeGrid(const QFont& font, const std::u16string& defaultText,
                                       const std::u16string& customText) {
    QSize textSize;
    if (!defaultText.empty() || !customText.empty()) {
        const QFontMetrics metrics(font);
        for (const std::u16string* text : {&defaultText, &customText}) {
            const QSize size = metrics.size(Qt::TextSingleLine, QString::fromStdU16String(*text));
            textSize = textSize.expandedTo(size);
        }
    }
    return ColourPopupGrid(static_cast<int>(kColourTable.size()), kCellSize, kMargin,
                           !defaultText.empty(), !customText.empty(), textSize);
}

// Must be created with new and have no other deleter, since closing deletes it. grid_ is built
// from font_, so font_ has to stay declared before grid_.
CColourPopup::CColourPopup(QWidget& picker, QPoint topLeft, ColorRef initial,
                           const std::u16string& defaultText, const std::u16string& customText,
                           ColourDialog& dialog, Notify notify)
    : QWidget(&picker, Qt::Popup | Qt::FramelessWindowHint),
      font_(QWidget::font()),
      defaultText_(QString::fromStdU16String(defaultText)),
      customText_(QString::fromStdU16String(customText)),
      grid_(MakeGrid(font_, defaultText, customText)),
      initial_(initial),
      chosenColour_(initial),
      dialog_(dialog),
      notify_(std::move(notify)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves would arrive only with a button held and the hot cell would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    for (std::size_t i = 0; i < kColourTable.size(); ++i) {
        colours_[i] = kColourTable[i].colour;
        names_[i] = ResourceText(kColourTable[i].nameId);
    }
    // Compares against colours_, so it has to come after the loop that fills them.
    chosenCell_ = grid_.ChosenCellFor(initial_, colours_.data());
    // Size and position are settled before the window is shown, so it does not appear in one place
    // and jump to another.
    Place(topLeft, picker);
    show();
    setFocus();
}

CColourPopup::~CColourPopup() = default;

// Expects topLeft at the picker's lower edge. With the top at 1000, a picker 20 high and a window
// 150 high, moving above gives 830 to 979, just over the picker's top at 980.
void CColourPopup::Place(QPoint topLeft, const QWidget& picker) {
    QRect window(topLeft, grid_.WindowSize());
    const QScreen* screen = picker.screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // The 1 is there because right() is inclusive: in an area ending at 1919, a window 200
        // wide moves to 1720. The left edge is checked second, so a window wider than the screen
        // loses its right side and not its left.
        if (window.right() > area.right())
            window.moveLeft(area.right() - window.width() + 1);
        if (window.left() < area.left())
            window.moveLeft(area.left());
        // Above the picker when it does not fit below.
        if (window.bottom() > area.bottom())
            window.moveTop(window.top() - picker.height() - window.height());
    }
    setFixedSize(window.size());
    move(window.topLeft());
}

// Only colour cells have names; the negative numbers of the text cells and of no cell give an
// empty string, which hides the tip.
QString CColourPopup::ToolTipAt(QPoint point) const {
    const int cell = grid_.CellAt(point);
    return cell >= 0 ? names_[static_cast<std::size_t>(cell)] : QString();
}

bool CColourPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString name = ToolTipAt(help->pos());
        if (name.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), name, this,
                               grid_.CellRect(grid_.CellAt(help->pos())));
        return true;
    }
    return QWidget::event(event);
}

// Moving onto a cell already sets chosenColour_, so Accept has only to send it. The custom cell
// reports the initial colour and leaves chosenColour_ alone, as its colour is known only after the
// dialog; no cell at all reports nothing.
void CColourPopup::SetHot(int cell) {
    // A position past the last colour counts as the custom cell.
    if (cell >= grid_.ColourCount())
        cell = kCustomCell;
    const int old = hot_;
    hot_ = cell;
    if (old != kNoCell)
        update(grid_.CellRect(old));
    update(grid_.CellRect(hot_));
    ColorRef reported = initial_;
    if (hot_ == kDefaultCell)
        reported = chosenColour_ = kDefaultColour;
    else if (hot_ >= 0)
        reported = chosenColour_ = colours_[static_cast<std::size_t>(hot_)];
    else if (hot_ != kCustomCell)
        return;
    notify_(WM_COLOUR_CHANGED, reported);
}

void CColourPopup::mouseMoveEvent(QMouseEvent* event) {
    const int cell = grid_.CellAt(event->position().toPoint());
    // Gaps between cells keep the last hot cell, and moving within one cell does not report it
    // again.
    if (cell != kNoCell && cell != hot_)
        SetHot(cell);
}

// A release anywhere inside accepts the hot cell, even when the pointer is over a margin. If no
// cell was ever hot, chosenColour_ is still the initial colour, and that is what gets accepted.
void CColourPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()))
        Accept();
    else
        Cancel();
}

// Arrow keys use SetHot just as the mouse does, so the owner hears of each hot colour either way.
void CColourPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Down:
            SetHot(grid_.Move(hot_, GridKey::kDown));
            break;
        case Qt::Key_Up:
            SetHot(grid_.Move(hot_, GridKey::kUp));
            break;
        case Qt::Key_Right:
            SetHot(grid_.Move(hot_, GridKey::kRight));
            break;
        case Qt::Key_Left:
            SetHot(grid_.Move(hot_, GridKey::kLeft));
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            Accept();
            return;
        case Qt::Key_Escape:
            Cancel();
            return;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void CColourPopup::Accept() {
    if (finished_)
        return;
    bool cancelled = false;
    if (hot_ == kCustomCell) {
        // Set before hide so that closeEvent, should it come while the dialog is up, does not
        // count as a cancel.
        childDialog_ = true;
        // Out of the way of the dialog, which would end a popup by taking the
        // focus.
        hide();
        const std::optional<ColorRef> chosen = dialog_.AskColour(initial_, parentWidget());
        childDialog_ = false;
        if (chosen)
            chosenColour_ = *chosen;
        else
            cancelled = true;
    }
    // Has to be set before close(), whose closeEvent calls Cancel; otherwise an accepted colour
    // would be followed by a cancel report.
    finished_ = true;
    if (cancelled) {
        chosenColour_ = initial_;
        notify_(WM_COLOUR_CANCELLED, initial_);
    } else {
        notify_(WM_COLOUR_ACCEPTED, chosenColour_);
    }
    close();
}

// Reports the initial colour, which lets the owner put back whatever the hot colours changed on
// the way.
void CColourPopup::Cancel() {
    if (finished_)
        return;
    finished_ = true;
    chosenColour_ = initial_;
    notify_(WM_COLOUR_CANCELLED, initial_);
    close();
}

// Also reached through close() in Accept and Cancel; finished_ is set by then, so the call to
// Cancel returns at once.
void CColourPopup::closeEvent(QCloseEvent* event) {
    // Qt closes a popup on a click outside it: that is a cancel.
    if (!childDialog_)
        Cancel();
    QWidget::closeEvent(event);
}

void CColourPopup::DrawCell(QPainter& painter, int cell) const {
    const QRect rect = grid_.CellRect(cell);
    // paintEvent asks for both text cells in any case; one that has no area in the grid is skipped
    // here.
    if (rect.isEmpty())
        return;
    const QPalette& pal = palette();
    const bool hot = cell == hot_;
    const bool chosen = cell == chosenCell_;
    QRect inner = rect;
    if (cell >= 0) {
        painter.fillRect(rect, chosen && !hot ? pal.light().color() : pal.button().color());
    } else {
        QRect face = rect;
        if (cell == kCustomCell) {
            // The top 4 pixels of the custom cell hold a dark and a light line that set it off
            // from the colours. In a cell 94 wide starting at 2 they run from 6 to 92.
            face.setTop(face.top() + 2 * kMargin);
            const int left = rect.left() + 2 * kMargin;
            const int right = left + rect.width() - 4 * kMargin;
            painter.setPen(pal.dark().color());
            painter.drawLine(left, rect.top(), right, rect.top());
            painter.setPen(pal.light().color());
            painter.drawLine(left, rect.top() + 1, right, rect.top() + 1);
        }
        painter.fillRect(face, pal.button().color());
        inner = face.adjusted(1, 1, -1, -1);
        painter.fillRect(inner, chosen && !hot ? pal.midlight().color() : pal.button().color());
        if (cell == kDefaultCell) {
            painter.setPen(pal.dark().color());
            painter.setBrush(Qt::NoBrush);
            // The frame is inset by 4 pixels; the further 1 on the right and bottom makes up for
            // drawRect's outline reaching one pixel past its rectangle.
            painter.drawRect(
                inner.adjusted(2 * kMargin, 2 * kMargin, -2 * kMargin - 1, -2 * kMargin - 1));
        }
    }
    // Hot wins over chosen: a cell that is both gets the raised edge, not the sunken one.
    if (hot)
        DrawEdge(painter, inner, true, pal);
    else if (chosen)
        DrawEdge(painter, inner, false, pal);
    if (cell >= 0) {
        // Leaves 3 pixels on each side for the edge and its gap, so a cell of 18 shows a swatch of
        // 12.
        const QRect swatch = rect.adjusted(kMargin + 1, kMargin + 1, -kMargin - 1, -kMargin - 1);
        painter.fillRect(swatch, ToQColor(colours_[static_cast<std::size_t>(cell)]));
        painter.setPen(pal.dark().color());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    } else {
        painter.setFont(font_);
        painter.setPen(pal.buttonText().color());
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine,
                         cell == kDefaultCell ? defaultText_ : customText_);
    }
}

void CColourPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    DrawCell(painter, kDefaultCell);
    for (int i = 0; i < grid_.ColourCount(); ++i)
        DrawCell(painter, i);
    DrawCell(painter, kCustomCell);
    // Drawn last so that no cell can paint over the window's edge.
    DrawEdge(painter, rect().adjusted(0, 0, -1, -1), true, palette());
}

}  // namespace tq
