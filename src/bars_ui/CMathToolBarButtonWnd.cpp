/*
 * Draws one catalogue group as a grid of pictures and turns pointer events on it into calls to the
 * owning toolbar. Show places the window and puts an event filter on the whole application. Mouse
 * moves then set the highlight that paintEvent draws. Presses and the leave timer only report to
 * the toolbar, which decides whether to close. ClosePalette removes the filter, hides the window
 * and tells the toolbar. Symbols, images and grid cells share one index throughout.
 */
#include "bars_ui/CMathToolBarButtonWnd.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "bars_ui/CMathToolBar.h"
#include "catalogue/CNodeSymbols.h"
#include "platform/gfx/QtBackend.h"

namespace tq {

namespace {

// An entry without an image list yields a null image instead of being skipped, so images_ keeps
// the same indices as symbols_; paintEvent leaves such a cell blank.
QImage ImageOf(const NodeSymbol& entry) {
    const ImageList* images = entry.GetImageList();
    return images ? gfx::ToQImage(images->Image(entry.ImageIndex())) : QImage();
}

// The first image sets the cell size for the whole grid. With no images QSize() is -1 by -1, which
// PaletteLayout clamps to 0.
PaletteLayout LayoutOf(const std::vector<QImage>& images, int columns) {
    const QSize size = images.empty() ? QSize() : images.front().size();
    return PaletteLayout(static_cast<int>(images.size()), columns, size.width(), size.height());
}

}  // namespace

CMathToolBarButtonWnd::CMathToolBarButtonWnd(CMathToolBar& owner, std::int32_t group,
                                             std::int32_t buttonCommand, int columns)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner),
      buttonCommand_(buttonCommand),
      symbols_(NodeSymbolsRef()->GetGroup(group)),
      images_([this] {
          // Members initialise in declaration order: symbols_, then images_, then layout_. Each
          // reads the one before it, so reordering them in the class would read an unbuilt member.
          std::vector<QImage> images;
          for (const NodeSymbol& symbol : symbols_)
              images.push_back(ImageOf(symbol));
          return images;
      }()),
      layout_(LayoutOf(images_, columns)),
      cursor_([] { return QCursor::pos(); }) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow the pointer.
    setMouseTracking(true);
    setFixedSize(layout_.Width(), layout_.Height());
    leaveTimer_.setSingleShot(true);
    leaveTimer_.setInterval(kLeaveDelayMs);
    connect(&leaveTimer_, &QTimer::timeout, this, [this] { OnLeaveTimer(); });
}

CMathToolBarButtonWnd::~CMathToolBarButtonWnd() {
    // The palette may be destroyed while it still shows; Qt ignores the request when no filter is
    // installed.
    qApp->removeEventFilter(this);
}

void CMathToolBarButtonWnd::Show(int x, int y, int buttonHeight) {
    // No screen holds a point that lies off every display, so the primary one stands in, and
    // failing that a 65536-pixel square.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(x, y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 16, 1 << 16);
    int placedX = x;
    int placedY = y;
    // Right and bottom are passed as exclusive edges. QRect::right() would be one less: an area at
    // left 0, 1920 wide, gives 1920 here but 1919 there.
    layout_.PlaceAt(x, y, buttonHeight,
                    {available.left(), available.top(), available.left() + available.width(),
                     available.top() + available.height()},
                    placedX, placedY);
    // The palette is reused between openings, so a highlight left from the last one is cleared
    // first.
    SetHover(std::nullopt);
    move(placedX, placedY);
    qApp->installEventFilter(this);
    show();
}

void CMathToolBarButtonWnd::ClosePalette() {
    leaveTimer_.stop();
    qApp->removeEventFilter(this);
    // Visibility is read before hide() so that the toolbar hears of a real closing only; closing a
    // hidden palette sends no notice.
    const bool wasShown = isVisible();
    hide();
    if (wasShown)
        owner_.OnPaletteClosed(buttonCommand_);
}

void CMathToolBarButtonWnd::OnLeaveTimer() {
    leaveTimer_.stop();
    const QPoint cursor = cursor_();
    // This is a top-level window, so geometry() is in screen coordinates like the cursor. A
    // pointer that has come back keeps the palette open.
    if (geometry().contains(cursor))
        return;
    owner_.OnPaletteClose(buttonCommand_, cursor);
}

void CMathToolBarButtonWnd::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    // The frame, white inside; the empty tail of the last row stays white.
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    // A one-pixel pen draws the right and bottom edges just past the rectangle, hence the
    // reduction by one to stay inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QColor grid = colours.color(QPalette::Button);
    for (int i = 0; i < static_cast<int>(symbols_.size()); ++i) {
        // The cell's right and bottom are exclusive, so their differences are the width and height
        // directly.
        const PaletteRect cell = layout_.CellInterior(i);
        const QRect interior(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top);
        painter.setPen(grid);
        // Its left and top grid lines, inside the frame.
        if (cell.left - 1 > 0)
            painter.drawLine(cell.left - 1, 1, cell.left - 1, layout_.Height() - 2);
        if (cell.top - 1 > 0)
            painter.drawLine(1, cell.top - 1, layout_.Width() - 2, cell.top - 1);
        const bool hovered = hover_ == i;
        painter.fillRect(interior, hovered ? colours.color(QPalette::Button) : Qt::white);
        // Light top and left edges with dark bottom and right ones make the cell look raised. They
        // are drawn before the picture, whose opaque pixels cover them.
        if (hovered) {
            painter.setPen(colours.color(QPalette::Light));
            painter.drawLine(interior.topLeft(), interior.topRight());
            painter.drawLine(interior.topLeft(), interior.bottomLeft());
            painter.setPen(colours.color(QPalette::Dark));
            painter.drawLine(interior.bottomLeft(), interior.bottomRight());
            painter.drawLine(interior.topRight(), interior.bottomRight());
        }
        const QImage& image = images_[static_cast<std::size_t>(i)];
        if (!image.isNull())
            painter.drawImage(interior.topLeft(), image);
        if (hovered) {
            // The highlight's blend over the picture.
            QColor blend = colours.color(QPalette::Highlight);
            // An alpha of 64 out of 255 is about a quarter, so the picture stays visible through
            // the highlight.
            blend.setAlpha(64);
            painter.fillRect(interior, blend);
        }
    }
}

void CMathToolBarButtonWnd::SetHover(std::optional<int> index) {
    // Moves within one cell end here and cause no repaint.
    if (hover_ == index)
        return;
    hover_ = index;
    update();
}

void CMathToolBarButtonWnd::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    SetHover(layout_.SymbolAt(at.x(), at.y()));
    leaveTimer_.stop();
}

void CMathToolBarButtonWnd::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (!rect().contains(at)) {
        owner_.OnPaletteClose(buttonCommand_, event->globalPosition().toPoint());
        return;
    }
    // Only a cell that holds a symbol inserts; the rest of the grid does
    // nothing.
    if (const std::optional<int> index = layout_.SymbolAt(at.x(), at.y()))
        owner_.OnSymbolChosen(buttonCommand_,
                              symbols_[static_cast<std::size_t>(*index)].CommandId());
}

void CMathToolBarButtonWnd::enterEvent(QEnterEvent*) {
    leaveTimer_.stop();
}

void CMathToolBarButtonWnd::leaveEvent(QEvent*) {
    SetHover(std::nullopt);
    // Starting a running timer restarts it, so the full delay counts from the latest leave;
    // entering or moving over the palette cancels it.
    leaveTimer_.start();
}

bool CMathToolBarButtonWnd::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        // The application filter also sees events for objects that are not widgets; the cast gives
        // null for those and they are ignored.
        const auto* widget = qobject_cast<QWidget*>(watched);
        // A press on another window; once closed, the palette no longer
        // filters the press's deliveries to the widgets above.
        if (widget && widget->window() != this) {
            const auto* press = static_cast<QMouseEvent*>(event);
            owner_.OnPaletteClose(buttonCommand_, press->globalPosition().toPoint());
        }
    }
    // The base class returns false, so the press still reaches the widget it was meant for.
    return QWidget::eventFilter(watched, event);
}

}  // namespace tq
