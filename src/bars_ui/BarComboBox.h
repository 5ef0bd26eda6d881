#pragma once
// A side bar's caption combo box: what the user chooses in it (with the
// mouse or the keys, open or closed) and the closing of its list, with or
// without a choice, reported to the bar; its list made wide enough for its
// texts.

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/CCaptionComboBox.h"

namespace tq {

class BarComboBox final : public CCaptionComboBox {
public:
    explicit BarComboBox(QWidget* parent = nullptr);

    // Called once the user chose an item (read it with Chosen).
    void SetChosenHandler(std::function<void()> chosen) { chosen_ = std::move(chosen); }
    // Called once the list has closed, whether or not something was chosen.
    void SetClosedHandler(std::function<void()> closed) { closed_ = std::move(closed); }

    // The user's choice: the real item chosen, -1 while the caption shows.
    // A choice made with the keys on the closed list takes the caption away.
    int Chosen();

    // The open list as wide as the widest of the texts, when it is wider
    // than the box.
    void FitDropDownWidth(const std::vector<std::u16string>& texts);
    // Empties the box, then lists the texts, its open list fitted to them.
    void List(const std::vector<std::u16string>& texts);

protected:
    // Sees the list's window hide, however it closed (a choice, Escape, a
    // click elsewhere).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> chosen_;
    std::function<void()> closed_;
};

// The item a box's choice `at` (Chosen) picks of the items it lists, in
// their order; null for -1 or beyond them.
template <typename Items>
auto ItemAt(Items& items, int at) -> decltype(&*std::begin(items)) {
    if (at < 0 || at >= static_cast<int>(std::size(items)))
        return nullptr;
    return &*std::next(std::begin(items), at);
}

}  // namespace tq
