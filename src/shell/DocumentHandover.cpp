#include "shell/DocumentHandover.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "shell/ShellFrame.h"

namespace tq {

// While paths wait, a window that a modal dialog unblocks, or any window
// hidden (a menu, a message box closing), tries the delivery again once the
// event has been handled.
class DocumentHandover::Watch final : public QObject {
public:
    explicit Watch(DocumentHandover& owner) : owner_(owner) {}

    void Start() {
        if (!watching_) {
            watching_ = true;
            qApp->installEventFilter(this);
        }
    }
    void Stop() {
        if (watching_) {
            watching_ = false;
            qApp->removeEventFilter(this);
        }
    }
    ~Watch() override { Stop(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type == QEvent::WindowUnblocked || type == QEvent::Hide) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow())
            QTimer::singleShot(0, this, [this] { owner_.Deliver(); });
        return false;
    }

private:
    DocumentHandover& owner_;
    bool watching_ = false;
};

DocumentHandover::DocumentHandover() : watch_(std::make_unique<Watch>(*this)) {}

DocumentHandover::~DocumentHandover() = default;

void DocumentHandover::SetFrame(ShellFrame* frame) {
    frame_ = frame;
    if (frame_)
        QTimer::singleShot(0, watch_.get(), [this] { Deliver(); });
}

void DocumentHandover::Arrive(std::u16string absolutePath) {
    paths_.push_back(std::move(absolutePath));
    Deliver();
}

bool DocumentHandover::Blocked() const {
    return frame_ == nullptr || QApplication::activeModalWidget() != nullptr ||
           QApplication::activePopupWidget() != nullptr;
}

void DocumentHandover::Deliver() {
    // A save prompt of one hand-over may let the next one in: it waits.
    if (delivering_)
        return;
    delivering_ = true;
    while (!paths_.empty() && !Blocked()) {
        const std::u16string path = std::move(paths_.front());
        paths_.pop_front();
        frame_->OpenHandedOverDocument(path);
    }
    delivering_ = false;
    if (paths_.empty())
        watch_->Stop();
    else
        watch_->Start();
}

}  // namespace tq
