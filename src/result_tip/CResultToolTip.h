#pragma once
// The balloon that shows the value of the part of a formula the pointer
// rests on. Told of the formula window's input, it waits for the pointer
// to rest (CalcResultToolTipDelay), asks the window whether a node lies
// under it and then for a preview of it (WM_RESULT_TIP_REQUEST, sent), and
// shows the preview in a balloon whose pointer's tip stands on the point.
// A click, key, wheel turn or move hides it and tells the window
// (WM_RESULT_TIP_HIDDEN, sent). It never takes the focus and lets the
// pointer through to the window beneath; it hides with the window's
// top-level window, when the pointer leaves the window or the focus does,
// and when the formula it shows a part of moves on the screen.

#include <QBasicTimer>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/WindowCompanions.h"
#include "formula/window_ui/CFormulaWnd.h"
#include "platform/ArgbImage.h"
#include "result_tip/BalloonLayout.h"

namespace tq {

class CResultToolTip final : public QWidget, public ResultTip {
public:
    // `owner` must outlive the tooltip.
    explicit CResultToolTip(CFormulaWnd& owner);
    CResultToolTip(const CResultToolTip&) = delete;
    CResultToolTip& operator=(const CResultToolTip&) = delete;

    bool IsShown() const override { return isVisible(); }
    void Hide() override;
    void Show(CFormulaTree& preview) override;
    void RelayEvent(const TipInput& input) override;

    // Where the pointer is on the screen; tests give their own.
    void SetCursorSource(std::function<gfx::Point()> cursor) { cursor_ = std::move(cursor); }
    bool IsDelayRunning() const { return delay_.isActive(); }
    // What the delay does when it ends; tests call it in its place.
    void OnDelayElapsed();
    // A request is out: the balloon shows or is about to.
    bool IsRequested() const { return requested_; }
    gfx::Point GetLastPoint() const { return last_; }
    const BalloonLayout& GetLayout() const { return layout_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Hidden, no request, no delay; the window told when it was shown.
    void Reset();
    // Hidden when the target's formula is no longer where it was asked for.
    void HideIfTargetMoved();

    CFormulaWnd& owner_;
    std::function<gfx::Point()> cursor_;
    QBasicTimer delay_;
    bool requested_ = false;
    gfx::Point last_{0, 0};
    // Where the target's formula stood on the screen at the request.
    std::optional<gfx::Point> anchor_;
    BalloonLayout layout_;
    // The preview as drawn at the last showing.
    ArgbImage content_;
};

}  // namespace tq
