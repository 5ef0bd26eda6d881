#include "controls/CFilesListEdit.h"

namespace tq {

CFilesListEdit::CFilesListEdit(QWidget* parent) : QLineEdit(parent) {
    // Paths may be long; the row takes whatever is typed.
    setMaxLength(32767);
}

void CFilesListEdit::SetLabelRect(const QRect& rect) {
    label_ = rect;
    Keep();
}

void CFilesListEdit::Keep() {
    if (label_.isValid() && geometry() != label_)
        setGeometry(label_);
}

void CFilesListEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    Keep();
}

void CFilesListEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    Keep();
}

}  // namespace tq
