// evaluateLoose over a corpus of typical expressions, one benchmark per expression.
#include "engine/expression.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  // A last argument without a leading '-' is the corpus path; --argc drops it, so Initialize sees
  // only the flags.
  const std::string path = argc > 1 && argv[argc - 1][0] != '-' ? argv[--argc] : "bench/engine/corpus.txt";
  std::ifstream in(path);
  std::vector<std::string> corpus;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) corpus.push_back(line);
  }
  for (const std::string& text : corpus) {
    // Registering only stores the closure, which owns its copy of the expression; timing starts in
    // RunSpecifiedBenchmarks. DoNotOptimize keeps the unused result from being optimised away.
    benchmark::RegisterBenchmark(("evaluateLoose/" + text).c_str(), [text](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(cambrel::evaluateLoose(text));
    });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
