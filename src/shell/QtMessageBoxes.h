#pragma once
// The formula window's message boxes as Qt message boxes over the program's
// window: a failure to open, save or read an include file, and whether to
// save over a file changed on disk.

#include <QWidget>

#include "formula/window/WindowCompanions.h"

namespace tq {

class QtMessageBoxes final : public MessageBoxes {
public:
    // `owner` must outlive the boxes.
    explicit QtMessageBoxes(QWidget& owner) : owner_(owner) {}
    void Show(const WindowMessageBox& box) override;
    OverwriteAnswer AskOverwrite(const WindowMessageBox& box) override;

private:
    QWidget& owner_;
};

}  // namespace tq
