#pragma once
// The paths second starts hand over, kept in the order they came until the
// frame exists and no modal dialog, message box or menu is open, then given
// to the frame one at a time.

#include <deque>
#include <memory>
#include <string>

class QObject;

namespace tq {

class ShellFrame;

class DocumentHandover {
public:
    DocumentHandover();
    ~DocumentHandover();
    DocumentHandover(const DocumentHandover&) = delete;
    DocumentHandover& operator=(const DocumentHandover&) = delete;

    // Null until the frame exists and again before it goes.
    void SetFrame(ShellFrame* frame);
    void Arrive(std::u16string absolutePath);
    std::size_t Waiting() const { return paths_.size(); }

private:
    class Watch;
    // Gives what waits to the frame while nothing is in the way.
    void Deliver();
    bool Blocked() const;

    ShellFrame* frame_ = nullptr;
    std::deque<std::u16string> paths_;
    bool delivering_ = false;
    // Looks for a modal window or a menu to close while paths wait.
    std::unique_ptr<Watch> watch_;
};

}  // namespace tq
