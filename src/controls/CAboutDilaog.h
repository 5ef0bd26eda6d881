#pragma once
// The about box: dialog template 186 with the program's picture (bitmap 194,
// white left out) and five links whose targets are texts of the resource
// library. OK, Escape and the close box end it.

#include <QDialog>
#include <array>
#include <cstdint>

#include "controls/CHyperlinkStatic.h"
#include "controls/CTransparentBitmapStatic.h"

namespace tq {

class CAboutDilaog : public QDialog {
public:
    static constexpr std::int32_t kTemplate = 186;
    static constexpr std::int32_t kPictureControl = 1098;
    static constexpr std::int32_t kPicture = 194;
    // Each link's control and the string of its target.
    struct LinkText {
        std::int32_t control;
        std::int32_t target;
    };
    static constexpr std::array<LinkText, 5> kLinks{
        {{1116, 395}, {1180, 304}, {1189, 392}, {1190, 393}, {1191, 394}}};

    // Throws DialogTemplateError when the template lacks a control.
    explicit CAboutDilaog(QWidget* parent = nullptr);

    CTransparentBitmapStatic& GetPicture() { return *picture_; }
    CHyperlinkStatic& GetLink(std::size_t index) { return *links_.at(index); }

private:
    CTransparentBitmapStatic* picture_ = nullptr;
    std::array<CHyperlinkStatic*, kLinks.size()> links_{};
};

}  // namespace tq
