#pragma once
// One undoable change of a formula window's document, run by the window's
// command history. Execute runs again as redo, from the same place as the
// first time.

namespace tq {

class CCommand {
public:
    CCommand() = default;
    virtual ~CCommand() = default;
    CCommand(const CCommand&) = delete;
    CCommand& operator=(const CCommand&) = delete;

    // Performs the change, or performs it again after Undo; false when it
    // could not act, leaving the document as it was.
    virtual bool Execute() = 0;
    // Reverts what the last Execute did.
    virtual void Undo() = 0;
};

}  // namespace tq
