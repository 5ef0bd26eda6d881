/*
 * Reports two things to the bar, a choice made and the list closed, through handlers that may be
 * left unset, and sizes the open list to its texts. The closing is seen by an event filter on the
 * list's own window.
 */
#include "bars_ui/BarComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>

namespace tq {

BarComboBox::BarComboBox(QWidget* parent) : CCaptionComboBox(parent) {
    view()->window()->installEventFilter(this);
    connect(this, &QComboBox::activated, this, [this](int) {
        if (chosen_)
            chosen_();
    });
}

int BarComboBox::Chosen() {
    if (!IsCaptionShown())
        return GetCurSel();
    // The keys moved the closed list off its caption, which stays in it.
    const int at = currentIndex();
    // No current row, or the caption's own row, is no choice.
    if (at < 0 || GetItemData(at) == kCaptionData)
        return -1;
    return SetCurSel(at);
}

void BarComboBox::FitDropDownWidth(const std::vector<std::u16string>& texts) {
    int widest = 0;
    const QFontMetrics metrics = view()->fontMetrics();
    for (const std::u16string& text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdU16String(text)));
    // Without texts, or with only empty ones, the width set earlier stays.
    if (widest <= 0)
        return;
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Room for the frame on both sides and a scroll bar: text 200 wide, frame 1 and bar 16 give
    // 218.
    view()->setMinimumWidth(widest + 2 * frame + scroll);
}

void BarComboBox::List(const std::vector<std::u16string>& texts) {
    ResetContent();
    for (const std::u16string& text : texts)
        AddString(text);
    FitDropDownWidth(texts);
}

bool BarComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == view()->window())
        // After the choice the list reports as it closes.
        QTimer::singleShot(0, this, [this] {
            if (closed_)
                closed_();
        });
    return CCaptionComboBox::eventFilter(watched, event);
}

}  // namespace tq
