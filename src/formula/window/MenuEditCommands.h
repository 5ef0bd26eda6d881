#pragma once
// The edit items of the plain context menu (cut, copy, paste, show the
// suggestions), which the clipboard and the suggestion popup provide: what
// is possible now and running a chosen item. Until the window is given the
// real ones, cut, copy and paste stand disabled and nothing runs.

#include "formula/window/WindowCommands.h"

namespace tq {

class MenuEditCommands {
public:
    virtual ~MenuEditCommands() = default;
    // Asked under the window lock.
    virtual bool CanCut() { return false; }
    virtual bool CanCopy() { return false; }
    virtual bool CanPaste() { return false; }
    // Cut, Copy, Paste or ShowSuggestions; called without the window lock.
    virtual void Run(WindowCommand) {}
};

}  // namespace tq
