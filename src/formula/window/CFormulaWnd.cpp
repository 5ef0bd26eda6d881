/*
 * Carries messages posted from any thread into the window's own thread and flips the caret on a
 * timer. Post wraps a copy of the message in a Qt event and queues it. When the queue delivers it,
 * event() recognises its type and calls HandleMessage.
 */
#include "formula/window/CFormulaWnd.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QTimerEvent>
#include <memory>

namespace tq {

namespace {

// A posted message on its way to the window's thread.
class WindowMessageEvent final : public QEvent {
public:
    // Registered on the first call and kept; the static's initialisation is thread-safe, which
    // matters because Post may run on any thread.
    static QEvent::Type TypeId() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    explicit WindowMessageEvent(const WindowMessage& message)
        : QEvent(TypeId()), message_(message) {}
    const WindowMessage& Message() const { return message_; }

private:
    WindowMessage message_;
};

}  // namespace

CFormulaWnd::CFormulaWnd(QWidget* parent) : QWidget(parent) {
    const QPalette colours = palette();
    state_.SetHighlightColours(colours.color(QPalette::Highlight).rgba(),
                               colours.color(QPalette::HighlightedText).rgba());
    setFocusPolicy(Qt::StrongFocus);
    // The flash time covers one shown and one hidden phase, so 1000 ms gives a flip every 500; at
    // 0 no timer starts and the caret stays shown.
    if (const int period = CaretBlinkPeriod(); period > 0)
        blink_.start(period, this);
}

CFormulaWnd::~CFormulaWnd() = default;

int CFormulaWnd::CaretBlinkPeriod() {
    return QApplication::cursorFlashTime() / 2;
}

void CFormulaWnd::Post(const WindowMessage& message) {
    // The application takes the event and deletes it once delivered, or with
    // the widget.
    QCoreApplication::postEvent(this, std::make_unique<WindowMessageEvent>(message).release());
}

bool CFormulaWnd::event(QEvent* event) {
    if (event->type() == WindowMessageEvent::TypeId()) {
        HandleMessage(static_cast<WindowMessageEvent*>(event)->Message());
        return true;
    }
    return QWidget::event(event);
}

void CFormulaWnd::timerEvent(QTimerEvent* event) {
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    caretShown_ = !caretShown_;
}

}  // namespace tq
