#pragma once
// The up and down arrows beside an edit that step the integer in it within
// a range; the Up and Down keys in the edit step it too. A text that is no
// integer steps from the last value the arrows set.

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <cstdint>

namespace tq {

class CSpinButtonCtrl final : public QWidget {
public:
    explicit CSpinButtonCtrl(QWidget* parent = nullptr);

    void SetRange(std::int32_t lower, std::int32_t upper);
    std::int32_t Lower() const { return lower_; }
    std::int32_t Upper() const { return upper_; }
    // The edit whose number the arrows change; it must outlive the control
    // or go with it.
    void SetBuddy(QLineEdit* buddy);
    // One step up (+1) or down (-1), kept inside the range.
    void Step(std::int32_t steps);

    const QToolButton& UpButton() const { return up_; }
    const QToolButton& DownButton() const { return down_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t lower_ = 0;
    std::int32_t upper_ = 100;
    std::int32_t position_ = 0;
    QPointer<QLineEdit> buddy_;
    QToolButton up_{this};
    QToolButton down_{this};
};

}  // namespace tq
