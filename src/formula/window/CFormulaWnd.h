#pragma once
// The formula window on the screen: a widget over the window's state, which
// measures its formulas with the screen's fonts, turns the messages posted to
// the window (from any thread) into events of its own thread, and keeps the
// caret's blink. It neither paints nor takes input yet.

#include <QBasicTimer>
#include <QWidget>

#include "formula/window/FormulaWindowState.h"
#include "platform/WindowMessages.h"
#include "platform/gfx/QtBackend.h"

namespace tq {

class CFormulaWnd : public QWidget, private MessageTarget {
public:
    explicit CFormulaWnd(QWidget* parent = nullptr);
    ~CFormulaWnd() override;
    CFormulaWnd(const CFormulaWnd&) = delete;
    CFormulaWnd& operator=(const CFormulaWnd&) = delete;

    FormulaWindowState& GetState() { return state_; }
    WindowHandle GetMessageHandle() const { return messages_.Handle(); }

    // Half the desktop's cursor flash time; 0 when the caret does not blink.
    static int CaretBlinkPeriod();
    // False during the blink's hidden half.
    bool IsCaretShown() const { return caretShown_; }

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // A message posted to the window, on the window's thread.
    virtual void HandleMessage(const WindowMessage&) {}

private:
    // Any thread: queues the message as an event of the widget.
    void Post(const WindowMessage& message) override;

    gfx::QtTextMetrics metrics_;
    // Before the state, whose engine registration names this handle, and
    // after it in destruction, so that the worker can post until the state
    // has closed its registration.
    MessageTargetRegistration messages_{*this};
    FormulaWindowState state_{messages_.Handle(), metrics_};
    QBasicTimer blink_;
    bool caretShown_ = true;
};

}  // namespace tq
