#pragma once
// SIGTERM and SIGINT brought to the event loop: the handler only writes the
// signal's number into a pipe, whose reading end the loop watches; the
// callback then runs on the loop's thread. One at a time per process.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tq {

class TerminationSignals {
public:
    using Callback = std::function<void(int signal)>;

    // Installs the handlers; they are taken back by the destructor.
    explicit TerminationSignals(Callback callback);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the pipe or the handlers could not be had.
    bool Installed() const { return notifier_ != nullptr; }

private:
    void Drain();

    Callback callback_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tq
