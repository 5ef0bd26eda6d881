#pragma once
// The colour picker's popup: a grid of the named colours under an optional
// default cell and over an optional custom cell, chosen by mouse or keys. It
// tells its picker of the hot colour, of acceptance and of cancel, and
// deletes itself when it closes. Qt ends a popup on any click outside it,
// which cancels.

#include <QFont>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "controls/ColourMessages.h"
#include "controls/ColourPopupGrid.h"
#include "controls/ColourTable.h"
#include "platform/ColorRef.h"

namespace tq {

class ColourDialog;

class CColourPopup final : public QWidget {
public:
    // What the popup tells its picker: WM_COLOUR_CHANGED, _ACCEPTED or
    // _CANCELLED with the colour.
    using Notify = std::function<void(WindowMessageId, ColorRef)>;

    // A popup over `picker` at the screen point `topLeft`, opened with
    // `initial`; an empty text leaves its cell out. `picker` owns it until it
    // closes; `dialog` must outlive it.
    CColourPopup(QWidget& picker, QPoint topLeft, ColorRef initial,
                 const std::u16string& defaultText, const std::u16string& customText,
                 ColourDialog& dialog, Notify notify);
    ~CColourPopup() override;

    const ColourPopupGrid& Grid() const { return grid_; }
    int HotCell() const { return hot_; }
    int ChosenCell() const { return chosenCell_; }
    ColorRef ChosenColour() const { return chosenColour_; }
    // The name of the colour under a client point; empty elsewhere.
    QString ToolTipAt(QPoint point) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    static ColourPopupGrid MakeGrid(const QFont& font, const std::u16string& defaultText,
                                    const std::u16string& customText);
    void Place(QPoint topLeft, const QWidget& picker);
    void SetHot(int cell);
    void Accept();
    void Cancel();
    void DrawCell(QPainter& painter, int cell) const;

    QFont font_;
    QString defaultText_;
    QString customText_;
    ColourPopupGrid grid_;
    ColorRef initial_;
    ColorRef chosenColour_;
    int hot_ = kNoCell;
    int chosenCell_ = kNoCell;
    ColourDialog& dialog_;
    Notify notify_;
    std::array<ColorRef, kColourTable.size()> colours_{};
    std::array<QString, kColourTable.size()> names_;
    // Set once acceptance or cancel was told, so that closing tells nothing more.
    bool finished_ = false;
    // Set while the colour dialog runs: closing then is not a cancel.
    bool childDialog_ = false;
};

}  // namespace tq
