#pragma once
// The formula window on the screen: a widget over the window's state, which
// measures its formulas with the screen's fonts, turns the messages posted to
// the window (from any thread) into events of its own thread, paints through
// a back buffer, shows the placement's scroll bars, keeps the caret's blink
// and the mouse caret, hands its keys and mouse to the window's input, and
// shows the context menu the result commands describe.

#include <QBasicTimer>
#include <QMenu>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/EngineMessages.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/QueuedResultNotices.h"
#include "formula/window/ResultCommands.h"
#include "formula/window/ResultPreview.h"
#include "formula/window/WindowClipboard.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window/WindowPainting.h"
#include "formula/window_ui/QtClipboard.h"
#include "platform/AcceleratorTable.h"
#include "platform/WindowMessages.h"
#include "platform/gfx/QtBackend.h"

namespace tq {

class CFormulaWnd : public QWidget, private MessageTarget {
public:
    // Without the engine's worker (kNone) nothing is evaluated behind the
    // window's back, so that the same input always has the same effect.
    explicit CFormulaWnd(QWidget* parent = nullptr,
                         CalcServiceRef::Worker worker = CalcServiceRef::Worker::kStarted);
    ~CFormulaWnd() override;
    CFormulaWnd(const CFormulaWnd&) = delete;
    CFormulaWnd& operator=(const CFormulaWnd&) = delete;

    FormulaWindowState& GetState() { return state_; }
    FormulaPlacement& GetPlacement() { return placement_; }
    WindowInput& GetInput() { return input_; }
    WindowClipboard& GetClipboard() { return clipboard_; }
    WindowNotices& GetNotices() { return notices_; }
    ResultCommands& GetResultCommands() { return results_; }
    ResultPreview& GetPreview() { return preview_; }
    const MouseCaret& GetMouseCaret() const { return mouse_; }
    WindowHandle GetMessageHandle() const { return messages_.Handle(); }
    const WindowBackBuffer& GetBackBuffer() const { return buffer_; }
    const QScrollBar& VerticalBar() const { return vertical_; }
    const QScrollBar& HorizontalBar() const { return horizontal_; }

    // Half the desktop's cursor flash time; 0 when the caret does not blink.
    static int CaretBlinkPeriod();
    // False during the blink's hidden half.
    bool IsCaretShown() const { return caretShown_; }

    // A message sent to the window: handled at once, on the window's thread.
    void SendWindowMessage(const WindowMessage& message) { HandleMessage(message); }

    // The result tooltip's question: whether a node of this window lies
    // under the point of the screen, which then becomes the preview's
    // target. Nothing where another widget covers the window.
    bool HitTestNode(gfx::Point screenPoint);
    // Where the top-left corner of the preview's target formula stands on
    // the screen; nothing when it has gone.
    std::optional<gfx::Point> PreviewTargetOnScreen();

    // The clipboard commands, from the keys, the context menu and the main
    // frame, on the system clipboard.
    bool CanCopy() const { return clipboard_.CanCopy(); }
    bool CanCut() const { return clipboard_.CanCut(); }
    bool CanPaste() const { return clipboard_.CanPaste(systemClipboard_); }
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    // A command of the window's keys or menus; true when the window knows it.
    bool RunCommand(WindowCommand command);

    // Called after each key, click, command or message the window handled,
    // any of which may change what commands on it can do (the caret, the
    // selection, the history, pending results).
    void SetStateListener(std::function<void()> listener) { stateListener_ = std::move(listener); }
    // Called when the engine's user units got the values it was asked for
    // (WM_UNITS_VALUED): unit lists may offer more now.
    void SetUnitsValuedListener(std::function<void()> listener) {
        unitsValuedListener_ = std::move(listener);
    }
    // A user symbol's name at the caret, one undo step, then shown.
    void InsertSymbolName(const std::u16string& name);

    // After the document changed as a whole (a new or opened document):
    // bars and placement from the top.
    void ShowDocument();

    // Appends the items to the menu, submenus as child menus of it.
    static void ShowContextMenu(QMenu& menu, const std::vector<ContextMenuItem>& items);
    // The menu for the node at the caret, at a point of the screen; false
    // when that node has none. No lock is held while it is shown; the
    // chosen command runs once it has closed.
    bool OpenContextMenu(QPoint globalPoint);
    // At the caret, for the keyboard.
    bool OpenContextMenuAtCaret();
    // The menu last opened, while it lives.
    QMenu* GetContextMenu() const { return menu_.get(); }

protected:
    // A window of that kind whose clipboard follows those rules.
    CFormulaWnd(QWidget* parent, FormulaWindowKind kind, WindowClipboard::Rules rules,
                CalcServiceRef::Worker worker = CalcServiceRef::Worker::kStarted);

    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A composed text is typed character by character.
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A message posted to the window, on the window's thread: the engine's
    // and the application's notices, and the suggestion popup's choice.
    virtual void HandleMessage(const WindowMessage& message);

private:
    // Any thread: queues the message as an event of the widget.
    void Post(const WindowMessage& message) override;
    // Input the window took: the caret shows at once and blinks anew.
    void AfterInput();
    // The result tooltip told of input, while the settings want it.
    void RelayToTip(const QEvent& event);
    // The bars from the placement, shown where they scroll; the client area
    // what they leave, the formulas placed again when it changed or when
    // the widget was `resized`.
    void SyncScrollBars(bool resized = false);
    void OnBarAction(QScrollBar& bar, int action);
    void RunMenuCommand(int commandId);

    gfx::QtTextMetrics metrics_;
    // Before the registration, so that it outlives every post.
    QueuedResultNotices queuedNotices_;
    // Before the state, whose engine registration names this handle, and
    // after it in destruction, so that the worker can post until the state
    // has closed its registration.
    MessageTargetRegistration messages_{*this};
    FormulaWindowState state_;
    FormulaPlacement placement_{state_};
    WindowInput input_{state_, placement_};
    MouseCaret mouse_{state_, placement_};
    QtClipboard systemClipboard_;
    WindowClipboard clipboard_{state_, placement_, input_};
    WindowNotices notices_{state_, placement_, mouse_};
    ResultCommands results_{state_, placement_};
    // The last context menu and the node it was built for.
    std::unique_ptr<QMenu> menu_;
    MenuTarget menuTarget_;
    ResultPreview preview_{state_, input_};
    WindowBackBuffer buffer_;
    // The keys outside free text, and those that act inside it.
    AcceleratorTable formulaKeys_ = AcceleratorTable::Load(KeyTable::kFormula);
    AcceleratorTable textKeys_ = AcceleratorTable::Load(KeyTable::kFreeText);
    QScrollBar vertical_{Qt::Vertical};
    QScrollBar horizontal_{Qt::Horizontal};
    QBasicTimer blink_;
    // Runs while formulas of an opened document wait for their layout.
    QBasicTimer loading_;
    bool caretShown_ = true;
    std::function<void()> stateListener_;
    std::function<void()> unitsValuedListener_;
};

}  // namespace tq
