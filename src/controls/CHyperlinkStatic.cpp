/*
 * Makes a label act as a link: a left click or a key ends in OpenLink, which hands target_ to
 * OpenExternal. SetHovering alone sets the colour and the underline. CompleteTextAndTarget runs in
 * SetLink and again on each show, so a text set after SetLink or without it is still taken into
 * account.
 */
#include "controls/CHyperlinkStatic.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/OpenExternal.h"

namespace tq {

CHyperlinkStatic::CHyperlinkStatic(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
    SetHovering(false);
}

void CHyperlinkStatic::SetLink(const std::u16string& target) {
    target_ = target;
    setToolTip(QString::fromStdU16String(target_));
    CompleteTextAndTarget();
}

bool CHyperlinkStatic::OpenLink() {
    return OpenExternal(target_);
}

void CHyperlinkStatic::SetHovering(bool hovering) {
    hovering_ = hovering;
    // Starting from the current font and palette keeps their other settings.
    QFont underlined = font();
    underlined.setUnderline(hovering);
    setFont(underlined);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(hovering ? kHoverColour : kLinkColour));
    setPalette(colours);
}

// A missing target is taken from the text first, then a missing text from the target; with both
// empty nothing changes. Once filled, the target does not follow later changes of the text.
void CHyperlinkStatic::CompleteTextAndTarget() {
    if (target_.empty() && !text().isEmpty()) {
        target_ = text().toStdU16String();
        setToolTip(text());
    }
    if (text().isEmpty())
        setText(QString::fromStdU16String(target_));
}

void CHyperlinkStatic::enterEvent(QEnterEvent* event) {
    SetHovering(true);
    QLabel::enterEvent(event);
}

void CHyperlinkStatic::leaveEvent(QEvent* event) {
    SetHovering(false);
    QLabel::leaveEvent(event);
}

void CHyperlinkStatic::mouseReleaseEvent(QMouseEvent* event) {
    // The release can come after the pointer was dragged off the label, and then the link does not
    // open.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        SetHovering(false);
        OpenLink();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void CHyperlinkStatic::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        // Returning without the base keeps the key accepted, so Enter does not go on to the parent
        // dialog.
        OpenLink();
        return;
    }
    QLabel::keyPressEvent(event);
}

void CHyperlinkStatic::showEvent(QShowEvent* event) {
    CompleteTextAndTarget();
    QLabel::showEvent(event);
}

}  // namespace tq
