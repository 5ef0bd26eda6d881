#pragma once
// The formulas one reading makes, each registered with a fake window under a
// key of its own, and gone from it again when the reading's input ends.

#include <cstdint>
#include <memory>
#include <vector>

#include "formula/FormulaFakes.h"
#include "formula/document/DocumentArchive.h"
#include "formula/tree/CFormulaTree.h"

namespace tq::fuzz {

class RegisteredFormulas {
public:
    // Keys from `firstKey`, clear of any formula the window holds already, at
    // positions from `firstPosition`.
    RegisteredFormulas(test::FakeHost& host, std::int32_t firstKey, std::int32_t firstPosition)
        : host_(host), firstKey_(firstKey), firstPosition_(firstPosition) {}
    ~RegisteredFormulas() {
        host_.caret.SetCurrentStop(nullptr);
        for (std::int32_t key : keys_) {
            host_.formulas.erase(key);
            host_.positions.erase(key);
            host_.caret.RemoveStopList(key);
        }
        host_.messages.Take();
    }
    RegisteredFormulas(const RegisteredFormulas&) = delete;
    RegisteredFormulas& operator=(const RegisteredFormulas&) = delete;

    FormulaFactory Factory() {
        return [this] {
            const auto made = static_cast<std::int32_t>(keys_.size());
            const std::int32_t key = firstKey_ + made;
            auto formula = std::make_unique<CFormulaTree>(&host_, key);
            host_.formulas[key] = formula.get();
            host_.positions[key] = firstPosition_ + made;
            keys_.push_back(key);
            return formula;
        };
    }

private:
    test::FakeHost& host_;
    const std::int32_t firstKey_;
    const std::int32_t firstPosition_;
    std::vector<std::int32_t> keys_;
};

}  // namespace tq::fuzz
