// The formula window's input without a screen: typed characters with their
// repeat counts, every key command, the insert and letter commands, presses,
// drags and releases of both buttons, the wheel, the scroll bars, resizing,
// page placement, paints with the mouse caret, the tooltip's hit test and the
// window's notices (for its own formulas and for keys it does not show), in
// the order the bytes choose, on a document of plain formulas and one of free
// text. After each step the formulas keep their shape, links and caret
// chains, the caret names what exists, the visible list holds live formulas
// in document order that meet the client area, and the scroll positions lie
// within their bars.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "FuzzInput.h"
#include "WindowEnvironment.h"
#include "WindowInvariants.h"
#include "engine/EngineMessages.h"
#include "formula/FormulaFakes.h"
#include "formula/nodes/FormulaWindowsMessenger.h"
#include "formula/nodes/NodeRow.h"
#include "formula/window/FormulaPlacement.h"
#include "formula/window/FormulaWindowMessages.h"
#include "formula/window/FormulaWindowState.h"
#include "formula/window/MouseCaret.h"
#include "formula/window/OneTextFormula.h"
#include "formula/window/WindowInput.h"
#include "formula/window/WindowNotices.h"
#include "formula/window/WindowPainting.h"
#include "platform/RecordingMessageTarget.h"
#include "platform/gfx/RecordingGraphics.h"

namespace {

using namespace tq;

// Bounds the cost of one input, since each step ends in a check of the whole document; a short
// input stops earlier, when its bytes run out.
constexpr int kMaxSteps = 64;

// Two bytes make a point: each coordinate is an even number from -20 (byte 0) to 490 (byte 255),
// so points also fall left of and above the client area and, as it is at most 256 by 128 at the
// start, beyond its far edges.
gfx::Point PointFrom(fuzz::Input& in) {
    return {static_cast<std::int32_t>(in.Byte()) * 2 - 20,
            static_cast<std::int32_t>(in.Byte()) * 2 - 20};
}

// The input picks a command by its index here, so reordering or inserting entries changes what a
// stored input does. Insertions are not listed: they come from InsertCommandFrom.
constexpr WindowCommand kCommands[] = {
    WindowCommand::CaretPrev,
    WindowCommand::CaretUp,
    WindowCommand::CaretDown,
    WindowCommand::DeleteBackward,
    WindowCommand::DeleteForward,
    WindowCommand::Undo,
    WindowCommand::Redo,
    WindowCommand::CaretNextElement,
    WindowCommand::CaretPrevElement,
    WindowCommand::SelectGrowBackward,
    WindowCommand::SelectGrowForward,
    WindowCommand::PageUp,
    WindowCommand::PageDown,
    WindowCommand::CaretNext,
    WindowCommand::SelectNextElement,
    WindowCommand::SelectPrevElement,
    WindowCommand::CaretRowStart,
    WindowCommand::CaretRowEnd,
    WindowCommand::CaretOut,
    WindowCommand::SelectAll,
    WindowCommand::FirstFormula,
    WindowCommand::LastFormula,
    WindowCommand::AcceptSuggestion,
    WindowCommand::ShowSuggestions,
};

constexpr WindowMessageId kNotices[] = {WM_FORMULA_RESULT,       WM_FORMULA_RESTYLE,
                                        WM_FORMULA_CLEAR_MARKS,  WM_CARET_FORMULA_CHANGED,
                                        WM_FORMULA_CALC_STARTED, WM_FORMULA_CALC_FINISHED};

constexpr char16_t kCharacters[] = {u'1', u'x', u' ',   u'.',   u'_', u'\'', u'Z',
                                    u'+', u'=', 0x0401, 0x0436, u'(', 0x00E9};

}  // namespace

// The window outlives the call, so each run empties it both before and after its steps. A broken
// property aborts inside the check, which is why the return value is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WindowEnvironment& env = fuzz::Window();
    FormulaWindowState& window = env.window;
    // Held until the return. Being declared before the placement, the input and the notices, it is
    // also released after they are destroyed.
    CriticalSectionGuard guard(window.GetLock());
    window.GetHistory().Clear();
    window.ClearDocument();
    env.messages.Take();

    // One formula of letters, one of free text, one of digits and an empty one, so that steps can
    // cross from one kind to another.
    window.AppendFormula(test::OneTextFormula(&window, u"ab"));
    window.AppendFormula(test::OneTextFormula(&window, u"t u", NODE_TYPE_TEXT_STRING));
    window.AppendFormula(test::OneTextFormula(&window, u"12"));
    window.AppendFormula(test::OneTextFormula(&window, u""));
    for (std::int32_t i = 0; i < window.GetFormulaCount(); ++i)
        window.GetFormula(i)->Relayout(RelayoutReason::Layout);

    // The input, the mouse caret and the notices share this one placement, so a scroll or resize
    // made by any step is what the next one sees.
    FormulaPlacement placement(window);
    WindowInput input(window, placement);
    MouseCaret mouse(window, placement);
    WindowNotices notices(window, placement, mouse);
    fuzz::Input in(data, size);
    // From 1 by 1 up to 256 by 128: the first size is never empty, though a later resize step may
    // bring either side to 0.
    placement.Resize(in.Byte() + 1, in.Byte() / 2 + 1);
    CFormulaCaret& caret = window.GetCaret();
    caret.SetCurrentStop(caret.GetStopList(window.GetFormula(0)->GetKey()).GetAt(0));

    // The end of the bytes is tested only between steps, so a step already begun still runs to its
    // end.
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        // Cases 0 to 13 and the default make up the 15 choices; a new case needs a larger number
        // here or it is never reached.
        switch (in.Choice(15)) {
            case 0:
                input.TypeCharacter(kCharacters[in.Choice(std::size(kCharacters))],
                                    1 + static_cast<std::int32_t>(in.Choice(3)));
                break;
            case 1:
                input.RunCommand(kCommands[in.Choice(std::size(kCommands))]);
                break;
            case 2:
                input.PressLeft(PointFrom(in));
                break;
            case 3:
                input.MoveMouse(PointFrom(in));
                break;
            case 4:
                // May come without a press before it, just as a move may.
                input.ReleaseLeft();
                break;
            case 5:
                input.PressRight(PointFrom(in));
                break;
            case 6:
                // From -512 (byte 0) through 0 (byte 128) to 508 (byte 255), so both directions
                // and no movement occur.
                placement.Wheel((static_cast<std::int32_t>(in.Byte()) - 128) * 4);
                break;
            case 7:
                // The position runs from -50 to 715, so it can lie before the start of the bar;
                // CheckWindow then requires the resulting position to be within it.
                placement.ScrollVertically(static_cast<ScrollAction>(in.Choice(5)),
                                           in.Byte() * 3 - 50);
                break;
            case 8:
                placement.ScrollHorizontally(static_cast<ScrollAction>(in.Choice(5)),
                                             in.Byte() - 50);
                break;
            case 9:
                placement.Resize(in.Byte(), in.Byte());
                break;
            case 10: {
                // The mouse caret is updated first because the paint below receives it. The
                // recorded drawing is not examined and goes with the block.
                mouse.Update(PointFrom(in));
                gfx::RecordingGraphics graphics(env.metrics);
                PaintFormulaWindow(window, graphics, placement.GetClientWidth(),
                                   placement.GetClientHeight(), in.Byte() % 2 == 0, &mouse);
                break;
            }
            case 11:
                // The answer is dropped: the step asks only that the test returns and leaves the
                // window's invariants intact.
                input.HitTestNode(PointFrom(in));
                break;
            case 12:
                input.RunCommand(fuzz::InsertCommandFrom(in));
                break;
            case 13: {
                const WindowMessageId id = kNotices[in.Choice(std::size(kNotices))];
                const std::int32_t keys[] = {-1, 0, 0x10005, 0x8000000, 0x8000001, 0x7777};
                std::int32_t key = keys[in.Choice(std::size(keys))];
                // 0x7777 is a marker for the key of a formula picked from the document; with no
                // formulas left it is sent as it is. The other keys are sent unchanged.
                if (key == 0x7777 && window.GetFormulaCount() > 0)
                    key = window
                              .GetFormula(static_cast<std::int32_t>(
                                  in.Choice(static_cast<std::size_t>(window.GetFormulaCount()))))
                              ->GetKey();
                // Multiplying by 0x101 repeats the byte in the two low bytes: 0x12 becomes 0x1212.
                notices.Handle({id, KeyParam(key), static_cast<LParam>(in.Byte()) * 0x101});
                break;
            }
            default:
                // Steps can delete formulas, and an empty document has none to pick.
                if (window.GetFormulaCount() > 0) {
                    const CFormulaTree* tree = window.GetFormula(static_cast<std::int32_t>(
                        in.Choice(static_cast<std::size_t>(window.GetFormulaCount()))));
                    placement.PlaceFromFormula(tree->GetKey(), (in.Byte() - 128) * 4);
                }
                break;
        }
        fuzz::CheckWindow(window, placement);
    }
    // Ends a drag the bytes may have left open, while its formulas still exist. The caret then
    // lets go of its stop before the document that the stop's node belongs to is cleared.
    input.ReleaseLeft();
    window.GetHistory().Clear();
    caret.ClearCurrentStop();
    window.ClearDocument();
    return 0;
}
