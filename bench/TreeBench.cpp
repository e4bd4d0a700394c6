// Walk costs per node, as ratios to a recursive walk over the same nodes in the same run:
// deep and typed deep iteration against a recursive walk through begin()/end(), and each
// visitor strategy against a recursive walk that calls Accept with the same visitor.

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/CountingVisitor.h"
#include "bench/RatioReporter.h"
#include "bench/Shapes.h"
#include "nodes/Nodes.h"
#include "visitors/TraversalStrategies.h"
#include "visitors/Visitors.h"

namespace {

CNodeBase& Tree(EShape shape, std::size_t size) {
  static std::map<std::pair<EShape, std::size_t>, std::unique_ptr<CNodeBase>> trees;
  auto& tree = trees[{shape, size}];
  if (!tree) {
    tree = BuildTree(shape, size);
  }
  return *tree;
}

std::uint64_t RecursiveSum(const CNodeBase& node) {
  std::uint64_t sum = node.m_id;
  for (const CNodeBase* child : node) {
    sum += RecursiveSum(*child);
  }
  return sum;
}

template <class TIterator>
std::uint64_t IteratedSum(TIterator first, TIterator last) {
  std::uint64_t sum = 0;
  for (; first != last; ++first) {
    sum += (*first)->m_id;
  }
  return sum;
}

template <class TVisitor>
void RecursiveAccept(CNodeBase& node, TVisitor& visitor) {
  node.Accept(visitor);
  for (CNodeBase* child : node) {
    RecursiveAccept(*child, visitor);
  }
}

using CBenchmarkBody = void (*)(CNodeBase& root, benchmark::State& state);

void Register(const std::string& group, const std::string& walk, bool baseline, CBenchmarkBody body) {
  for (EShape shape : {EShape::Wide, EShape::Chain, EShape::FourAry, EShape::Random}) {
    for (std::size_t size : {std::size_t{100'000}, std::size_t{1'000'000}}) {
      const std::string name = group + "/" + ShapeName(shape) + "/" + std::to_string(size) + "/" + walk;
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        CNodeBase& root = Tree(shape, size);
        body(root, state);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * size));
      })->Unit(benchmark::kMillisecond);
      RatioReporter::Declare(name, group + "/" + ShapeName(shape) + "/" + std::to_string(size), baseline);
    }
  }
}

template <template <class, class> class TStrategy>
void Traverse(CNodeBase& root, benchmark::State& state) {
  for (auto _ : state) {
    CCountingVisitor<TStrategy> visitor;
    visitor.Traverse(&root);
    benchmark::DoNotOptimize(visitor.m_count);
  }
}

void RegisterAll() {
  Register("iterate", "recursive (baseline)", true, [](CNodeBase& root, benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(RecursiveSum(root));
    }
  });
  Register("iterate", "deep", false, [](CNodeBase& root, benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(IteratedSum(root.deep_begin(), root.deep_end()));
    }
  });
  Register("iterate", "typed deep", false, [](CNodeBase& root, benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(
          IteratedSum(root.typed_deep_begin<CNodeDerived1>(), root.typed_deep_end<CNodeDerived1>()));
    }
  });
  Register("visit", "recursive Accept (baseline)", true, [](CNodeBase& root, benchmark::State& state) {
    for (auto _ : state) {
      CCountingVisitor<Types::CVisitorTopToBottom> visitor;
      RecursiveAccept(root, visitor);
      benchmark::DoNotOptimize(visitor.m_count);
    }
  });
  Register("visit", "top to bottom", false, Traverse<Types::CVisitorTopToBottom>);
  Register("visit", "bottom to top", false, Traverse<Types::CVisitorBottomToTop>);
  Register("visit", "left to right", false, Traverse<Types::CVisitorLeftToRight>);
}

struct CArguments {
  int argc;
  char** argv;
  int status;
};

// The recursive walks go as deep as the chain: they run on a thread with a large stack.
void* RunBenchmarks(void* raw) {
  auto& arguments = *static_cast<CArguments*>(raw);
  benchmark::Initialize(&arguments.argc, arguments.argv);
  if (benchmark::ReportUnrecognizedArguments(arguments.argc, arguments.argv)) {
    arguments.status = 1;
    return nullptr;
  }
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // Repetitions in random order, so that a slow spell of the machine is shared out.
  std::vector<char*> args(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char aggregates[] = "--benchmark_report_aggregates_only=true";
  args.insert(args.begin() + 1, {repetitions, interleave, aggregates});
  CArguments arguments{static_cast<int>(args.size()), args.data(), 0};

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, std::size_t{2} << 30);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, RunBenchmarks, &arguments) != 0) {
    std::perror("tree_bench: cannot start the benchmark thread");
    return 1;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return arguments.status;
}
