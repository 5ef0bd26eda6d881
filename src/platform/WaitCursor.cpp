#include "platform/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace tq {

namespace {

bool HasGuiApplication() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

WaitCursor::WaitCursor() {
    if (!HasGuiApplication())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    shown_ = true;
}

WaitCursor::~WaitCursor() {
    // The application may have gone while the guard lived only in theory;
    // restore only what this guard set.
    if (shown_ && HasGuiApplication())
        QGuiApplication::restoreOverrideCursor();
}

}  // namespace tq
