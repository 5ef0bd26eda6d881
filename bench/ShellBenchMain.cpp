// The main of bench_shell: the shell's benchmarks in one program, so that
// one run gives the shell's table of goals (bench/README.md).

#include "ShellBench.h"
#include "WidgetBenchMain.h"

int main(int argc, char** argv) {
    return tq::bench::RunWidgetBenchmarks(argc, argv, tq::bench::ShellScratch());
}
