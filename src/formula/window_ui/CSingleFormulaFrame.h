#pragma once
// The small always-on-top tool window that holds the single formula: a
// frameless frame with a title strip and a close button around a
// CSingleFormulaWnd, fitted to the formula at the work area's bottom-right
// corner or where the user dragged it (kept in the settings), hidden rather
// than closed. The program makes one at start-up (Initialize), shows it by
// ShowFrame, asks it to Recalculate after the main window's New and Open,
// and calls SaveAtExit before it goes.

#include <QPoint>
#include <QToolButton>
#include <QWidget>
#include <filesystem>
#include <optional>

#include "controls/CTransparentBitmapStatic.h"
#include "formula/window_ui/CSingleFormulaWnd.h"
#include "settings/CSettings.h"

namespace tq {

class CSingleFormulaFrame final : public QWidget {
public:
    // The title's picture, white left out, and the close button's.
    static constexpr std::int32_t kTitleBitmap = 292;
    static constexpr std::int32_t kCloseBitmap = 0x125;

    explicit CSingleFormulaFrame(QWidget* parent = nullptr);
    CSingleFormulaFrame(const CSingleFormulaFrame&) = delete;
    CSingleFormulaFrame& operator=(const CSingleFormulaFrame&) = delete;

    CSingleFormulaWnd& GetFormulaWindow() { return formula_; }
    const CTransparentBitmapStatic& GetTitle() const { return title_; }
    const QToolButton& GetCloseButton() const { return close_; }

    // Loads the formula from `path` when SaveSingleFormula is on (a new
    // empty one otherwise or when the file does not read), fits the frame
    // and leaves it hidden; true when the file was read. The path is where
    // SaveAtExit writes.
    bool Initialize(
        std::optional<std::filesystem::path> path = SingleFormulaDocument::DefaultPath());
    // Sizes and places the frame around the formula when its rectangle
    // changed since the last fit.
    void FitToFormula();
    // Shown on top with the keyboard focus in the formula.
    void ShowFrame();
    // After New or Open in the main window reset the shared engine.
    void Recalculate() { formula_.Recalculate(); }
    // Writes the formula when SaveSingleFormula is on; true when it needed
    // no writing or was written.
    bool SaveAtExit();
    bool IsDragging() const { return dragging_; }
    // Above other windows, but while the formula's suggestions show, so
    // that their popup can lie above the frame.
    bool IsOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetOnTop(bool onTop);

    SettingsRef settings_;
    CTransparentBitmapStatic title_{kTitleBitmap, qRgb(255, 255, 255), this};
    QToolButton close_{this};
    CSingleFormulaWnd formula_{this};
    std::optional<std::filesystem::path> path_;
    // The formula's rectangle at the last fit.
    std::optional<NodeRect> fittedFor_;
    bool dragging_ = false;
    // The cursor's distance from the frame's corner when the drag began.
    QPoint grab_;
};

}  // namespace tq
