// Times the document archive: reading a document of about 10 MB (each
// formula checked as laid out, as every reader does; reported in bytes per
// second; dropping the formulas read is not timed), writing a document of
// 1,000 typical formulas, and the generated document of 10,000 formulas read
// and skimmed (each formula's saved form taken without its nodes; counted:
// the share of formulas taken so), and read with its formulas left unbuilt.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FormulaLoad.h"
#include "formula/document/ArchiveInput.h"
#include "formula/document/DocumentArchive.h"
#include "formula/document/FormulaArchive.h"
#include "formula/document/FormulaSkim.h"
#include "platform/gfx/TextMetrics.h"

namespace {

using namespace tq;
using Host = bench::LoadHost<gfx::FakeTextMetrics>;

// Formulas of `nodes` nodes of the typical groups, laid out.
std::vector<std::unique_ptr<CFormulaTree>> Formulas(Host& host, std::size_t count,
                                                    std::int32_t nodes) {
    std::vector<std::unique_ptr<CFormulaTree>> formulas;
    auto first = bench::NewFormula(host);
    bench::FillTo(*first, nodes);
    formulas.push_back(std::move(first));
    while (formulas.size() < count) {
        auto copy = bench::NewFormula(host);
        copy->SetRoot(formulas.front()->GetRoot()->Clone(copy.get()));
        formulas.push_back(std::move(copy));
    }
    return formulas;
}

std::vector<const CFormulaTree*> Pointers(const std::vector<std::unique_ptr<CFormulaTree>>& all) {
    std::vector<const CFormulaTree*> list;
    for (const auto& formula : all)
        list.push_back(formula.get());
    return list;
}

void BM_ReadDocument10MB(benchmark::State& state) {
    Host host;
    // Formulas of about 1,000 nodes each, as many as make 10 MB.
    const auto one = Formulas(host, 1, 1000);
    const std::size_t bytesPerFormula = WriteDocument(Pointers(one)).size();
    const auto formulas = Formulas(host, (10u << 20) / bytesPerFormula + 1, 1000);
    const std::vector<std::uint8_t> document = WriteDocument(Pointers(formulas));
    const FormulaFactory make = [&host] { return std::make_unique<CFormulaTree>(&host, false); };
    for (auto _ : state) {
        std::vector<std::unique_ptr<CFormulaTree>> read = ReadDocument(document, make);
        benchmark::DoNotOptimize(read.data());
        // Dropping the document is no part of reading it.
        state.PauseTiming();
        read.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
    state.counters["formulas"] = static_cast<double>(formulas.size());
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_ReadDocument10MB)->Unit(benchmark::kMillisecond);

void BM_Write1000Formulas(benchmark::State& state) {
    Host host;
    // About 100 nodes each: four groups of a typical formula.
    const auto formulas = Formulas(host, 1000, 100);
    const std::vector<const CFormulaTree*> list = Pointers(formulas);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> document = WriteDocument(list);
        size = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_Write1000Formulas)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> LongDocument() {
    std::ifstream file(std::string(TQ_LONG_DOCUMENTS) + "/long-10000.tqx", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every formula built as it is read, or (the argument 1) left unbuilt where
// its skim vouches for it, as a window's open does.
void BM_ReadLongDocument(benchmark::State& state) {
    Host host;
    const std::vector<std::uint8_t> document = LongDocument();
    const FormulaFactory make = [&host] { return std::make_unique<CFormulaTree>(&host, false); };
    const FormulaBuilding building =
        state.range(0) == 1 ? FormulaBuilding::kDeferred : FormulaBuilding::kAtOnce;
    std::size_t formulas = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CFormulaTree>> read = ReadDocument(document, make, building);
        formulas = read.size();
        benchmark::DoNotOptimize(read.data());
        state.PauseTiming();
        read.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * formulas));
}
BENCHMARK(BM_ReadLongDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Each formula skimmed; one the skim leaves is read from a copy of the input
// from before it, as a document reader putting off its formulas does.
void BM_SkimLongDocument(benchmark::State& state) {
    Host host;
    const std::vector<std::uint8_t> document = LongDocument();
    std::int32_t count = 0;
    std::int32_t taken = 0;
    for (auto _ : state) {
        ArchiveInput in(document);
        in.Narrow();
        in.Narrow();
        count = in.I32();
        taken = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const ArchiveInput before = in;
            std::optional<ArchiveFragment> fragment = SkimFormula(in);
            if (fragment) {
                ++taken;
                benchmark::DoNotOptimize(fragment->Bytes().data());
                continue;
            }
            in = before;
            CFormulaTree formula(&host, false);
            ReadFormula(in, formula);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["taken"] = count > 0 ? static_cast<double>(taken) / count : 0.0;
}
BENCHMARK(BM_SkimLongDocument)->Unit(benchmark::kMillisecond);

}  // namespace
