/*
 * Turns a target into a URL and passes it to one process-wide opener, which a ScopedExternalOpener
 * can swap for its lifetime. OpenExternal copies the current opener out of the shared slot and
 * calls it; the default, OpenOnDesktop, gets its URL from ExternalUrl and gives it to Qt.
 */
#include "platform/OpenExternal.h"

#include <QDesktopServices>
#include <QDir>
#include <QString>
#include <QUrl>
#include <mutex>

#include "platform/SystemFolders.h"

namespace tq {

namespace {

bool OpenOnDesktop(std::u16string_view target) {
    const std::u16string url = ExternalUrl(target);
    if (url.empty())
        return false;
    return QDesktopServices::openUrl(QUrl(QString::fromStdU16String(url), QUrl::StrictMode));
}

// The one opener of the process, replaced only by tests.
struct OpenerSlot {
    std::mutex mutex;
    ExternalOpener opener = OpenOnDesktop;
};

OpenerSlot& Slot() {
    static OpenerSlot slot;
    return slot;
}

}  // namespace

bool OpenExternal(std::u16string_view target) {
    if (target.empty())
        return false;
    ExternalOpener opener;
    {
        // The opener is copied under the lock but called after its release, so it may itself
        // install another opener without blocking on this mutex.
        std::lock_guard lock(Slot().mutex);
        opener = Slot().opener;
    }
    return opener(target);
}

std::u16string ExternalUrl(std::u16string_view target) {
    const QString text = QString::fromStdU16String(std::u16string(target));
    if (text.isEmpty())
        return {};
    // Both "notes.txt" (scheme length 0) and "C:/a" (length 1) go on to the local-file branch.
    const QUrl url(text, QUrl::StrictMode);
    // One letter before the colon is a drive, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url.toString(QUrl::FullyEncoded).toStdU16String();
    QString path = text;
    if (QDir::isRelativePath(path))
        path = QDir(QString::fromStdU16String(ProgramFolder().u16string())).filePath(path);
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded).toStdU16String();
}

ScopedExternalOpener::ScopedExternalOpener(ExternalOpener opener) {
    std::lock_guard lock(Slot().mutex);
    previous_ = std::exchange(Slot().opener, std::move(opener));
}

ScopedExternalOpener::~ScopedExternalOpener() {
    std::lock_guard lock(Slot().mutex);
    // Nested overrides must end in reverse order, or an older opener replaces a newer one.
    Slot().opener = std::move(previous_);
}

}  // namespace tq
