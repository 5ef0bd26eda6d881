#pragma once
// How far the controls of a window stand inside its edges, for tests of
// dialogs laid out with the style's margins.

#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace tq::test {

// The smallest gap between a visible control and the edge of `window`.
inline int SmallestInset(const QWidget& window) {
    int least = INT_MAX;
    for (const QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window) || child->isWindow())
            continue;
        const QRect at(child->mapTo(&window, QPoint(0, 0)), child->size());
        least = std::min({least, at.left(), at.top(), window.width() - 1 - at.right(),
                          window.height() - 1 - at.bottom()});
    }
    return least;
}

// The margin the style gives a window's layout.
inline int StyleMargin(const QWidget& window) {
    return window.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window);
}

}  // namespace tq::test
