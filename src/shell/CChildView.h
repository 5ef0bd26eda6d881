#pragma once
// The main frame's client area: it holds the main formula window, which
// fills it and takes the focus given to the view.

#include <QFrame>

#include "formula/window_ui/CFormulaWnd.h"

namespace tq {

class CChildView final : public QFrame {
public:
    explicit CChildView(QWidget* parent = nullptr);
    CChildView(const CChildView&) = delete;
    CChildView& operator=(const CChildView&) = delete;

    CFormulaWnd& GetFormulaWindow() { return formula_; }

private:
    CFormulaWnd formula_{this};
};

}  // namespace tq
