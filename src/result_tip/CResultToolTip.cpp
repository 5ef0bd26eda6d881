/*
 * Runs the tooltip's cycle: RelayEvent starts the delay at a new pointer position, OnDelayElapsed
 * asks the owner for a preview, and Show draws the preview into content_, lays out the balloon and
 * puts the window up. Reset ends the cycle by clearing the request, the delay and the window
 * together. last_ links the steps, as the position that was waited on and the point where the tip
 * stands. Event filters on the owner and the widgets above it take the balloon down when its
 * formula moves.
 */
#include "result_tip/CResultToolTip.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QTimerEvent>

#include "controls/ScreenFit.h"
#include "formula/window/FormulaWindowMessages.h"
#include "platform/gfx/Colour.h"
#include "platform/gfx/QtBackend.h"

namespace tq {

namespace {

gfx::Point CursorPosition() {
    const QPoint at = QCursor::pos();
    return {at.x(), at.y()};
}

QRect ToQRect(const gfx::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The balloon's outline: its body and its pointer as one shape.
QPainterPath Outline(const BalloonLayout& layout) {
    QPainterPath body;
    // A one-pixel pen draws the right and bottom lines just outside a rectangle, so the body is
    // made one pixel smaller to keep them inside the window's mask.
    body.addRect(ToQRect(layout.shapeRect).adjusted(0, 0, -1, -1));
    QPainterPath pointer;
    QPolygon triangle;
    for (const gfx::Point& p : layout.pointer)
        triangle << QPoint(p.x, p.y);
    pointer.addPolygon(triangle);
    pointer.closeSubpath();
    return body.united(pointer);
}

}  // namespace

CResultToolTip::CResultToolTip(CFormulaWnd& owner)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput),
      owner_(owner),
      cursor_(CursorPosition) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The window and every widget between it and the owner: a bar that
    // grows moves the formulas without moving the window.
    for (QWidget* widget = &owner_; widget; widget = widget->parentWidget()) {
        // Qt drops a filter when the filtering object is destroyed, so no destructor has to remove
        // these.
        widget->installEventFilter(this);
        if (widget->isWindow())
            break;
    }
}

void CResultToolTip::Reset() {
    requested_ = false;
    delay_.stop();
    if (isVisible()) {
        // Sent before hide(), so the owner handles the message while IsShown still answers true.
        owner_.SendWindowMessage({WM_RESULT_TIP_HIDDEN, 0, 0});
        hide();
    }
}

// Unlike Reset, this leaves a running delay or an open request alone while no balloon is visible.
void CResultToolTip::Hide() {
    if (isVisible())
        Reset();
}

void CResultToolTip::RelayEvent(const TipInput& input) {
    if (input.kind == TipInput::Kind::kPress) {
        Reset();
        return;
    }
    // A repeated report of the same position neither restarts the delay nor hides the balloon.
    if (input.screenPoint == last_)
        return;
    last_ = input.screenPoint;
    if (requested_)
        Reset();
    const CSettings* settings = owner_.GetState().GetSettings();
    // Starting a running QBasicTimer restarts it, so the delay counts from the latest move.
    // Without settings it is 1000 milliseconds.
    delay_.start(settings ? settings->CalcResultToolTipDelay : 1000, this);
}

void CResultToolTip::timerEvent(QTimerEvent* event) {
    if (event->timerId() == delay_.timerId())
        OnDelayElapsed();
    else
        QWidget::timerEvent(event);
}

void CResultToolTip::OnDelayElapsed() {
    // A QBasicTimer repeats until it is stopped; this makes it fire once.
    delay_.stop();
    const gfx::Point at = cursor_();
    if (!owner_.HitTestNode(at))
        return;
    // The request and its anchor are set before the message, since the balloon may be shown before
    // the send returns.
    requested_ = true;
    anchor_ = owner_.PreviewTargetOnScreen();
    owner_.SendWindowMessage({WM_RESULT_TIP_REQUEST, 0, 0});
    // If the pointer left last_ while the owner worked, the balloon would stand at an old point,
    // so it is taken down.
    if (!(cursor_() == last_))
        Reset();
}

void CResultToolTip::Show(CFormulaTree& preview) {
    // Plain hide() and not Reset: the request stays open and the owner gets no hidden message
    // while one balloon replaces another.
    hide();
    delay_.stop();
    QScreen* screen = QGuiApplication::screenAt(QPoint(last_.x, last_.y));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect all = screen ? screen->virtualGeometry() : QRect();
    NodeRect rect;
    {
        // The lock covers the reading and painting of the preview tree; the steps after it use the
        // copies in rect and content_.
        CriticalSectionGuard guard(owner_.GetState().GetLock());
        rect = preview.GetRect();
        // An empty preview leaves the image null, and paintEvent then draws just the balloon's
        // frame.
        content_ = {};
        if (rect.Width() > 0 && rect.Height() > 0) {
            content_.width = rect.Width();
            content_.height = rect.Height();
            const QColor background = palette().color(QPalette::ToolTipBase);
            content_.pixels.assign(static_cast<std::size_t>(content_.width) *
                                       static_cast<std::size_t>(content_.height),
                                   background.rgba());
            gfx::ImageGraphics graphics(content_);
            // A preview at left 30 and top 10 is shifted by -30 and -10, so it starts at the
            // image's corner.
            preview.Paint(graphics,
                          Rgb(static_cast<std::uint8_t>(background.red()),
                              static_cast<std::uint8_t>(background.green()),
                              static_cast<std::uint8_t>(background.blue())),
                          -rect.left, -rect.top);
        }
    }
    layout_ = LayOutBalloon(last_, std::max(rect.Width(), 0), std::max(rect.Height(), 0),
                            {all.x(), all.y(), all.width(), all.height()});
    const QRegion shape = QRegion(ToQRect(layout_.shapeRect)) +
                          QRegion(QPolygon({QPoint(layout_.pointer[0].x, layout_.pointer[0].y),
                                            QPoint(layout_.pointer[1].x, layout_.pointer[1].y),
                                            QPoint(layout_.pointer[2].x, layout_.pointer[2].y)}));
    setMask(shape);
    setGeometry(ToQRect(layout_.window));
    show();
    raise();
    repaint();
}

void CResultToolTip::paintEvent(QPaintEvent*) {
    // Composed off the screen and copied at once, so that nothing flickers.
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels, 300 by 90 for a 200 by 60 window at ratio 1.5, while
    // the painter keeps window coordinates.
    QImage composed(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    composed.setDevicePixelRatio(ratio);
    composed.fill(palette().color(QPalette::ToolTipBase));
    {
        QPainter painter(&composed);
        if (!content_.IsNull()) {
            // Wraps the pixels of content_ without a copy, 4 bytes each and rows without padding,
            // so content_ must not change while this image is in use.
            const QImage content(reinterpret_cast<const uchar*>(content_.pixels.data()),
                                 content_.width, content_.height, qsizetype{content_.width} * 4,
                                 QImage::Format_ARGB32);
            painter.drawImage(ToQRect(layout_.content), content);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::ToolTipText), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Outline(layout_));
    }
    QPainter(this).drawImage(QPoint(0, 0), composed);
}

// Compares positions, so a repaint that leaves the formula in place keeps the balloon.
void CResultToolTip::HideIfTargetMoved() {
    if (isVisible() && owner_.PreviewTargetOnScreen() != anchor_)
        Hide();
}

bool CResultToolTip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &owner_) {
        switch (event->type()) {
            case QEvent::FocusOut:
            case QEvent::Leave:
                Reset();
                break;
            // Scrolled or placed anew, the formulas are painted again.
            case QEvent::Paint:
                HideIfTargetMoved();
                break;
            default:
                break;
        }
    }
    // Widgets below the top-level window hide the balloon only if the formula itself moved; a move
    // of the top-level window hides it outright.
    if (watched != owner_.window()) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            HideIfTargetMoved();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::Move || TakesPopupAway(*event, *owner_.window()))
        Hide();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tq
