#pragma once
// The engine's own locks, for the thread tests that hold its worker off or
// check that the model left the table lock free. The model never names
// them; these tests find them on the engine behind the host's service.

#include "engine/CCalcEngine.h"
#include "engine/CalcService.h"
#include "platform/CriticalSection.h"

namespace tq::test {

inline CriticalSection& EvaluationLockOf(CalcService& service) {
    return dynamic_cast<CCalcEngine&>(service).EvaluationLock();
}

inline CriticalSection& TableLockOf(CalcService& service) {
    return dynamic_cast<CCalcEngine&>(service).TableLock();
}

}  // namespace tq::test
