#pragma once
// A symbol table holding the built-in table, registered for a fake window
// with the real resource library's names, and an evaluation of the test's own
// to hand the routines that take one.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "FakeFormulaWindow.h"
#include "engine/BuiltinTable.h"
#include "engine/CCalcEngine.h"
#include "engine/CSymbolTable.h"
#include "engine/Evaluation.h"
#include "resources/CStringTable.h"
#include "settings/ScopedUserConfig.h"
#include "support/TestSupport.h"

namespace tq::test {

class BuiltinFixture : public ::testing::Test {
protected:
    void Register(const EngineBuiltins& fromEngine = {}) {
        RegisterBuiltins(table_, window_.Ref(), *strings_, fromEngine);
    }
    std::u16string Name(std::int32_t id) { return strings_->GetString(id); }

    const CFunctionExpression& Function(std::int32_t id, std::int32_t numberType) {
        const CFunctionExpression* f = table_.FindBuiltinFunction(Name(id), numberType);
        if (f == nullptr)
            throw std::logic_error("no built-in function " + std::to_string(id));
        return *f;
    }
    template <typename Shape>
    const Shape& Callback(std::int32_t id, std::int32_t numberType) {
        return std::get<Shape>(Function(id, numberType).GetCallback());
    }

    ~BuiltinFixture() override { engine_->Release(); }

    // An evaluation on a real engine, whose own table the routines of
    // `table_` do not touch.
    Evaluation& AnEvaluation() { return evaluation_; }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    ScopedUserConfig user_;
    StringTableRef strings_;
    FakeFormulaWindow window_;
    CSymbolTable table_;

private:
    CCalcEngine* engine_ = CCalcEngine::Acquire(window_.Ref());
    Evaluation evaluation_{*engine_};
};

}  // namespace tq::test
