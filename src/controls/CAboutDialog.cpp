/*
 * Fills a dialog from its template, then finds the controls by id and gives them their picture,
 * version text and link targets. The stored pointers refer to controls inside the loaded body,
 * which the layout makes a child of the dialog, so they must not be used after it.
 */
#include "controls/CAboutDialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/DialogTemplate.h"
#include "controls/ResourceImages.h"

namespace tq {

namespace {

constexpr std::int32_t kOkControl = 1;
constexpr QRgb kWhite = qRgb(255, 255, 255);

}  // namespace

CAboutDialog::CAboutDialog(QWidget* parent) : QDialog(parent) {
    QWidget* body = LoadDialogTemplate(kTemplate, *this);
    auto* layout = new QVBoxLayout(this);  // owned by the dialog
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    // The body is a child widget and shows no title bar, so its title is passed on to the dialog.
    setWindowTitle(body->windowTitle());
    picture_ = &FindControl<CTransparentBitmapStatic>(*body, kTemplate, kPictureControl);
    picture_->SetBitmap(kPicture, kWhite);
    FindControl<QLabel>(*body, kTemplate, kVersionControl)
        .setText(ResourceText(kVersionText).replace(QLatin1String("%s"), ProgramVersion()));
    for (std::size_t i = 0; i < kLinks.size(); ++i) {
        links_[i] = &FindControl<CHyperlinkStatic>(*body, kTemplate, kLinks[i].control);
        links_[i]->SetLink(ResourceText(kLinks[i].target).toStdU16String());
    }
    auto& ok = FindControl<QPushButton>(*body, kTemplate, kOkControl);
    // Escape and the close box are handled by QDialog itself; only the button needs connecting.
    connect(&ok, &QPushButton::clicked, this, &QDialog::accept);
    ok.setFocus();
}

QString CAboutDialog::ProgramVersion() {
    return QStringLiteral(TQ_PROGRAM_VERSION);
}

}  // namespace tq
