/*
 * Keeps a frameless window fitted around one formula window. Each notice from the formula window
 * runs the callback set in the constructor, which refits the frame, brings the suggestions along
 * when the frame moved and then chooses whether it stays on top. A drag writes the frame's corner
 * to the settings, and the next fit hands that corner to PlaceSingleFormula. Initialize has to run
 * before SaveAtExit, which writes to the path stored there.
 */
#include "formula/window_ui/CSingleFormulaFrame.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include "controls/ResourceImages.h"
#include "formula/window/SingleFormulaPlacement.h"

namespace tq {

namespace {

constexpr int kStripTop = 5;
constexpr int kStripHeight = 15;
constexpr int kButtonSize = 15;
// What the title strip leaves right of the title: the close button and a gap.
constexpr int kTitleToEdge = 30;

}  // namespace

CSingleFormulaFrame::CSingleFormulaFrame(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(QStringLiteral("Tarquil"));
    title_.setToolTip(QStringLiteral("Tarquil"));
    const QImage cross = LoadResourceImage(kCloseBitmap);
    close_.setIcon(QIcon(QPixmap::fromImage(cross)));
    close_.setIconSize(cross.size());
    close_.setAutoRaise(true);
    close_.setFocusPolicy(Qt::NoFocus);
    close_.setToolTip(QStringLiteral("Hide"));
    connect(&close_, &QToolButton::clicked, this, &QWidget::hide);
    formula_.SetFormulaChanged([this] {
        const QPoint before = pos();
        FitToFormula();
        // The popup follows the frame that moved to fit the formula.
        if (pos() != before && formula_.GetState().GetSuggestionPopup().IsShown())
            formula_.GetInput().GetSuggestions().Show();
        SetOnTop(!formula_.GetState().GetSuggestionPopup().IsShown());
    });
}

// overrideWindowFlags changes only the widget's own record of its flags. Before a native window
// exists that record is all there is to change, and the window is later created from it.
void CSingleFormulaFrame::SetOnTop(bool onTop) {
    if (IsOnTop() == onTop)
        return;
    // The widget's own change of flags would make the window anew, hidden,
    // and take the focus from the formula: the native window is told alone.
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, onTop);
    overrideWindowFlags(flags);
    if (QWindow* window = windowHandle())
        window->setFlags(flags);
}

bool CSingleFormulaFrame::Initialize(std::optional<std::filesystem::path> path) {
    // The path is kept even when the setting is off and nothing is read from it, so that
    // SaveAtExit can write there if the setting is on by then.
    path_ = std::move(path);
    const bool fromFile = settings_->SaveSingleFormula != 0;
    const bool read = formula_.LoadSingleFormula(fromFile ? path_ : std::nullopt);
    // Loading has already run the callback and with it a fit. Forgetting that rectangle makes the
    // next call place the frame again, even for an unchanged formula.
    fittedFor_.reset();
    FitToFormula();
    hide();
    return read;
}

void CSingleFormulaFrame::FitToFormula() {
    const NodeRect formula = formula_.GetFormulaRect();
    // Input that leaves the rectangle as it was ends here, so the frame is neither moved nor
    // resized.
    if (fittedFor_ && *fittedFor_ == formula)
        return;
    fittedFor_ = formula;
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The right and bottom edges lie one past the last pixel: a left of 0 and a width of 1920 give
    // 1920, where QRect::right() would give 1919.
    const NodeRect work{area.left(), area.top(), area.left() + area.width(),
                        area.top() + area.height()};
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The title and the close button right of it, as resizeEvent lays them.
    const int titleWidth = kStripTop + title_.GetImage().width() + kTitleToEdge;
    const SingleFormulaPlacement place = PlaceSingleFormula(
        formula, formula_.GetDocumentExtent(), work, bar, bar, settings_->LeftPosSingleFormula,
        settings_->TopPosSingleFormula, titleWidth);
    setGeometry(place.frame.left, place.frame.top, place.frame.Width(), place.frame.Height());
    // A child's geometry counts from its parent's corner, the frame's own from the screen's.
    formula_.setGeometry(place.formulaWindow.left, place.formulaWindow.top,
                         place.formulaWindow.Width(), place.formulaWindow.Height());
}

void CSingleFormulaFrame::ShowFrame() {
    show();
    raise();
    // A window must be visible to be activated, and its child receives keys only while it is
    // active, hence the order.
    activateWindow();
    formula_.setFocus();
}

// The setting is read now, not remembered from Initialize. With saving on but no path the result
// is false.
bool CSingleFormulaFrame::SaveAtExit() {
    if (settings_->SaveSingleFormula == 0)
        return true;
    return path_ && formula_.GetDocument().Save(*path_);
}

void CSingleFormulaFrame::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

void CSingleFormulaFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // In a frame 200 wide the title covers 5 to 174 and the button 180 to 194, which leaves 5
    // pixels on each side of the button. Below a width of 30 the title shrinks to nothing.
    title_.setGeometry(kStripTop, kStripTop, std::max(width() - kTitleToEdge, 0), kStripHeight);
    close_.setGeometry(width() - 20, kStripTop, kButtonSize, kButtonSize);
}

void CSingleFormulaFrame::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    formula_.setFocus();
}

void CSingleFormulaFrame::paintEvent(QPaintEvent*) {
    // Without a system frame the window's edge is drawn here.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the
    // rectangle is made one smaller to keep them inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CSingleFormulaFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || formula_.GetInput().IsSelecting()) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    // The press's implicit grab brings the moves here until the release.
    grab_ = event->globalPosition().toPoint() - pos();
}

void CSingleFormulaFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A press at (510, 305) on a frame at (500, 300) makes grab_ (10, 5); a move to (530, 315)
    // then puts the corner at (520, 310).
    const QPoint corner = event->globalPosition().toPoint() - grab_;
    move(corner);
    settings_->LeftPosSingleFormula = corner.x();
    settings_->TopPosSingleFormula = corner.y();
}

void CSingleFormulaFrame::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing another button during a drag does not end it.
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
}

}  // namespace tq
