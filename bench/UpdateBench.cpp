// Times the update agent's local work, which runs on every daily check: the
// CRC-32 of a large file, and a run over 1,000 manifest entries that are all
// up to date (no download), against a server in memory.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/CriticalSection.h"
#include "update/CUpdateAgent.h"

namespace {

using namespace tq;
namespace fs = std::filesystem;

// Times the update agent on files written to a temporary folder named after the process, which
// lasts as long as the benchmark's BenchFolder. The CRC run reads one large file. The update run
// first writes its entries and lists their checksums in a manifest, which an in-memory client then
// serves to RunUpdate, so that the files on disk and the manifest agree before timing starts.
class BenchFolder {
public:
    BenchFolder() {
        path_ = fs::temp_directory_path() / ("tarquil-bench-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        // With an error code, remove_all reports a failed removal there and does not throw out of
        // the destructor.
        std::error_code error;
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

void BM_FileCrc32_100MB(benchmark::State& state) {
    BenchFolder folder;
    const fs::path file = folder.Path() / "big.bin";
    {
        // The fixed seed gives the same bytes on every run.
        std::mt19937_64 random(7);
        // The stream is closed at the end of this block, which flushes the file before the
        // checksum reads it.
        std::ofstream out(file, std::ios::binary);
        std::string chunk(1 << 20, '\0');
        for (int i = 0; i < 100; ++i) {
            for (char& c : chunk)
                c = static_cast<char>(random());
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(FileCrc32(file));
    // 100 chunks of 2^20 bytes make 104,857,600 bytes for each pass.
    state.SetBytesProcessed(state.iterations() * 100 * (1 << 20));
}
BENCHMARK(BM_FileCrc32_100MB)->Unit(benchmark::kMillisecond);

// Answers the manifest and nothing else: an up-to-date run downloads nothing.
class ManifestOnly final : public HttpClient {
public:
    explicit ManifestOnly(std::string manifest) : manifest_(std::move(manifest)) {}
    // The size limit, deadline and cancel flag are ignored, as the answer is already in memory.
    // Other addresses get 404 and an empty body.
    HttpResult Get(const std::string& url, std::size_t, HttpDeadline,
                   const std::atomic<bool>&) override {
        HttpResult result;
        result.status = url.find("tarquil_update") != std::string::npos ? 200 : 404;
        if (result.status == 200)
            result.body.assign(manifest_.begin(), manifest_.end());
        return result;
    }

private:
    std::string manifest_;
};

void BM_RunOver1000UnchangedEntries(benchmark::State& state) {
    BenchFolder folder;
    UpdateRunConfig config;
    config.server = "https://updates.example/";
    config.version = "1.0";
    config.userData = folder.Path() / "user";
    config.installData = folder.Path() / "install";
    config.now = 20000u * 86400u;  // a later day than the last run (none)
    std::string manifest = "<tqx_version>1</tqx_version><dir name=\"values\">";
    for (int i = 0; i < 1000; ++i) {
        const std::string name = "v" + std::to_string(i) + ".tqx";
        const fs::path file = config.userData / "values" / name;
        fs::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the checksum below reads
        // the whole file.
        std::ofstream(file, std::ios::binary) << "a" << i << " := " << i << "\n";
        manifest += "<file crc=\"" + std::to_string(*FileCrc32(file)) + "\">" + name + "</file>";
    }
    manifest += "</dir>";
    ManifestOnly http(manifest);
    CriticalSection lock;
    const std::atomic<bool> cancel{false};
    for (auto _ : state) {
        const UpdateOutcome outcome = RunUpdate(config, http, &lock, cancel);
        // Guards the measurement: a replaced or failed entry means the run did more than compare,
        // and the benchmark reports an error instead of a time.
        if (outcome.replaced != 0 || outcome.failed != 0)
            state.SkipWithError("an unchanged entry was downloaded");
    }
}
BENCHMARK(BM_RunOver1000UnchangedEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
