#pragma once
// The about box: dialog template 186 with the program's picture (bitmap 194,
// the desktop's icon, white left out), the version the program was built as
// and five links whose targets are texts of the resource library. OK, Escape
// and the close box end it.

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

#include "controls/CHyperlinkStatic.h"
#include "controls/CTransparentBitmapStatic.h"

namespace tq {

class CAboutDialog : public QDialog {
public:
    static constexpr std::int32_t kTemplate = 186;
    static constexpr std::int32_t kPictureControl = 1098;
    static constexpr std::int32_t kPicture = 194;
    static constexpr std::int32_t kVersionControl = 1200;
    // "Version %s".
    static constexpr std::int32_t kVersionText = 763;
    // The version the build gave the program.
    static QString ProgramVersion();
    // Each link's control and the string of its target.
    struct LinkText {
        std::int32_t control;
        std::int32_t target;
    };
    static constexpr std::array<LinkText, 5> kLinks{
        {{1116, 395}, {1180, 304}, {1189, 392}, {1190, 393}, {1191, 394}}};

    // Throws DialogTemplateError when the template lacks a control.
    explicit CAboutDialog(QWidget* parent = nullptr);

    CTransparentBitmapStatic& GetPicture() { return *picture_; }
    CHyperlinkStatic& GetLink(std::size_t index) { return *links_.at(index); }

private:
    CTransparentBitmapStatic* picture_ = nullptr;
    std::array<CHyperlinkStatic*, kLinks.size()> links_{};
};

}  // namespace tq
