#pragma once
// A text that behaves as a web link: blue, red and underlined while the
// pointer is over it, the hand cursor, its target as its tip; a click, or
// Enter or Space while it has the focus, opens the target through
// OpenExternal.

#include <QColor>
#include <QLabel>
#include <string>

namespace tq {

class CHyperlinkStatic : public QLabel {
public:
    static constexpr QRgb kLinkColour = qRgb(0, 0, 238);
    static constexpr QRgb kVisitedColour = qRgb(85, 26, 139);
    static constexpr QRgb kHoverColour = qRgb(255, 0, 0);

    explicit CHyperlinkStatic(QWidget* parent = nullptr);

    // What a click opens; the text shown too while there is none.
    void SetLink(const std::u16string& target);
    const std::u16string& GetLink() const { return target_; }
    bool IsHovering() const { return hovering_; }
    // Opens the target; false when the desktop could not (nothing is shown).
    bool OpenLink();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetHovering(bool hovering);
    // The text and the target stand in for each other when one is empty.
    void CompleteTextAndTarget();

    std::u16string target_;
    bool hovering_ = false;
};

}  // namespace tq
