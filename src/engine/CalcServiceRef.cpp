// The reference that makes, shares and ends the process-wide engine (see
// CalcServiceRef.h).

#include "engine/CalcServiceRef.h"

#include "engine/CCalcEngine.h"

namespace tq {

CalcServiceRef::CalcServiceRef(const FormulaWindowRef& owner, Worker worker)
    : service_(worker == Worker::kStarted ? CCalcEngine::Acquire(owner)
                                          : CCalcEngine::AcquireWithoutWorker(owner)) {}

CalcServiceRef CalcServiceRef::Share() const {
    if (service_)
        static_cast<CCalcEngine*>(service_)->AddReference();
    return CalcServiceRef(service_, Adopt{});
}

CalcServiceRef::~CalcServiceRef() {
    if (service_)
        static_cast<CCalcEngine*>(service_)->Release();
}

}  // namespace tq
