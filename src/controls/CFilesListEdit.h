#pragma once
// The files list's in-place editor: a line edit that keeps the rectangle of
// the row's label, whatever place the view gives it.

#include <QLineEdit>
#include <QRect>

namespace tq {

class CFilesListEdit : public QLineEdit {
public:
    explicit CFilesListEdit(QWidget* parent = nullptr);

    void SetLabelRect(const QRect& rect);
    QRect LabelRect() const { return label_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Keep();
    QRect label_;
};

}  // namespace tq
