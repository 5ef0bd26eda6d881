#pragma once
// A symbol table holding the built-in table, registered for a fake window
// with the real resource library's names, and a way to call the routines
// that take the engine without having one.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "FakeFormulaWindow.h"
#include "engine/BuiltinTable.h"
#include "engine/CSymbolTable.h"
#include "resources/CStringTable.h"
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

    // The routines called through it ignore the engine they are handed, so a
    // reference that names no engine does.
    CCalcEngine& NoEngine() { return *reinterpret_cast<CCalcEngine*>(engineStandIn_); }

    ScopedApplicationLibrary library_{RealLibraryFile()};
    StringTableRef strings_;
    FakeFormulaWindow window_;
    CSymbolTable table_;

private:
    alignas(std::max_align_t) unsigned char engineStandIn_[1] = {};
};

}  // namespace tq::test
