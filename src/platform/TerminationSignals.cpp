/*
 * Carries a signal from handler to callback as one byte through a pipe, since little else may be
 * done inside a handler. The constructor makes the pipe, publishes its writing end, starts
 * watching the reading end and only then installs the handlers. The destructor restores the
 * default actions before it withdraws and closes the pipe.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace tq {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The handler's only state: where to write. A signal handler can reach
// nothing else.
std::atomic<int> pipeWriteEnd{-1};

extern "C" void OnTerminationSignal(int signal) {
    // The write may change errno, and the interrupted code may be just about to read its own.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = pipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0) {
        // Nothing to do when the pipe is full: a byte is already waiting.
        const ssize_t written = ::write(fd, &byte, 1);
        static_cast<void>(written);
    }
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(Callback callback) : callback_(std::move(callback)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    int expected = -1;
    // Succeeds only while no pipe is published. A second object gets no notifier, so its
    // destructor closes its own pipe and leaves the first one's handlers in place.
    if (!pipeWriteEnd.compare_exchange_strong(expected, writeEnd_))
        return;  // another instance of this class holds the handlers
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (notifier_) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (const int signal : kSignals)
            ::sigaction(signal, &action, nullptr);
        pipeWriteEnd.store(-1);
        notifier_.reset();
    }
    if (readEnd_ >= 0)
        ::close(readEnd_);
    if (writeEnd_ >= 0)
        ::close(writeEnd_);
}

void TerminationSignals::Drain() {
    unsigned char bytes[16];
    const ssize_t count = ::read(readEnd_, bytes, sizeof bytes);
    // SIGTERM followed by SIGINT gives callbacks with 15, then 2. A failed read returns -1, so the
    // loop does not run.
    for (ssize_t i = 0; i < count; ++i)
        if (callback_)
            callback_(bytes[i]);
}

}  // namespace tq
