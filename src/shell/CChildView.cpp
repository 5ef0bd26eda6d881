/*
 * Frames the formula window without margins; as a member, it is destroyed before Qt deletes the
 * view's children.
 */
#include "shell/CChildView.h"

#include <QVBoxLayout>

namespace tq {

CChildView::CChildView(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);  // owned by the view
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&formula_);
    setFocusProxy(&formula_);
}

}  // namespace tq
