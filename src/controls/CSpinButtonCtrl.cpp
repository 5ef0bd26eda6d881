#include "controls/CSpinButtonCtrl.h"

#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace tq {

CSpinButtonCtrl::CSpinButtonCtrl(QWidget* parent) : QWidget(parent) {
    // The layout belongs to the control.
    auto* column = std::make_unique<QVBoxLayout>(this).release();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QToolButton* button : {&up_, &down_}) {
        button->setArrowType(button == &up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setAutoRepeat(true);
        // The keys reach the edit, which steps on Up and Down.
        button->setFocusPolicy(Qt::NoFocus);
        // Two halves as high as an edit together.
        button->setFixedSize(16, 11);
        button->setIconSize(QSize(7, 5));
        column->addWidget(button);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(&down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CSpinButtonCtrl::SetRange(std::int32_t lower, std::int32_t upper) {
    lower_ = std::min(lower, upper);
    upper_ = std::max(lower, upper);
    position_ = std::clamp(position_, lower_, upper_);
}

void CSpinButtonCtrl::SetBuddy(QLineEdit* buddy) {
    if (buddy_)
        buddy_->removeEventFilter(this);
    buddy_ = buddy;
    if (buddy_)
        buddy_->installEventFilter(this);
}

void CSpinButtonCtrl::Step(std::int32_t steps) {
    if (buddy_) {
        bool ok = false;
        const int typed = buddy_->text().trimmed().toInt(&ok);
        if (ok)
            position_ = typed;
    }
    position_ = std::clamp(position_ + steps, lower_, upper_);
    if (buddy_) {
        buddy_->setText(QString::number(position_));
        buddy_->selectAll();
    }
}

bool CSpinButtonCtrl::eventFilter(QObject* watched, QEvent* event) {
    // The type first: while the buddy is destroyed it is no QLineEdit any
    // more, and reading the guarded pointer would cast it to one.
    if (event->type() == QEvent::KeyPress && watched == buddy_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tq
