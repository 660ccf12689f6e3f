// Parallel-search scaling: time to reach a fixed depth and nodes per second
// with 1, 2, ... threads, over several positions and runs (cleared tables
// every time).
//
//   parallel_speed [--side-by-side] [depth] [runs] [threads...]
//
// --side-by-side also runs, for every thread count n above 1, n one-thread
// searches of the same position at the same time, each with a table of its
// own: the node rate a machine gives n searches that share nothing, which is
// the most n threads of one search can expect. On a virtual machine whose
// cores share caches or memory with other guests it can be well below n times
// one thread's rate.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/tables.h"
#include "board/zobrist.h"
#include "eval/evaluator.h"
#include "eval/weights.h"
#include "search/searcher.h"
#include "support/log.h"
#include "support/platform.h"

using namespace vireo;

namespace {

constexpr const char* Positions[] = {
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1PN1PN2/PB2BPPP/2RQ1RK1 w - - 2 11",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/2P2N1P/PPB2PP1/RNBQR1K1 w - - 1 13",
    "3r1rk1/pp3ppp/2n1b3/q1bpP3/8/2NB1N2/PPQ2PPP/R4RK1 b - - 3 15",
    "6k1/pp3ppp/4p3/2P5/1P1r4/P3R3/5PPP/6K1 w - - 0 28",
};

// Every searcher's table, the master's and each side-by-side one's.
constexpr uint32_t TableKb = 64 * 1024;

// One search to `depth` of `fen` from cleared tables; returns the milliseconds.
uint32_t searchToDepth(Searcher& searcher, TimeControl& tc, const char* fen, int depth) {
  setFen(searcher.board(), fen);
  searcher.tt().clear();
  for (int i = 0; i < searcher.threadCount(); ++i) clearEvaluator(searcher.thread(i).evaluator);
  tc.init();
  tc.setDepthLimit(depth);
  tc.setMoveTime(0xFFFFFFF0u);
  const uint32_t start = currentTimeMs();
  searcher.startSearch();
  searcher.waitIdle();
  return currentTimeMs() - start;
}

// A one-thread searcher with a table of its own.
struct SoloSearcher {
  Tt tt;
  TimeControl tc;
  std::unique_ptr<Searcher> searcher;
  SoloSearcher() {
    tt.resize(TableKb);
    searcher = std::make_unique<Searcher>(tt, tc);
    searcher->setThreads(1);
  }
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool sideBySide = argc > 1 && std::strcmp(argv[1], "--side-by-side") == 0;
  if (sideBySide) {
    --argc;
    ++argv;
  }
  const int depth = argc > 1 ? std::atoi(argv[1]) : 14;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
  std::vector<int> threadCounts;
  for (int i = 3; i < argc; ++i) threadCounts.push_back(std::clamp(std::atoi(argv[i]), 1, MaxThreads));
  if (threadCounts.empty()) threadCounts = {1, 2};

  initTables();
  initZobrist();
  rebuildEvalTables();
  setLogStream(nullptr);
  auto tt = std::make_unique<Tt>();
  tt->resize(TableKb);
  TimeControl tc;
  auto searcher = std::make_unique<Searcher>(*tt, tc);

  std::printf("depth %d, %d runs per position, %zu positions, the thread counts taking turns\n", depth, runs,
              std::size(Positions));
  const size_t counts = threadCounts.size(), positions = std::size(Positions);
  // times[k][p], depthNodes[k][p]: the runs of thread count k on position p.
  std::vector<std::vector<std::vector<double>>> times(counts, std::vector<std::vector<double>>(positions)),
      depthNodes = times;
  std::vector<double> nodes(counts), seconds(counts), soloNodes(counts), soloSeconds(counts);
  std::vector<std::unique_ptr<SoloSearcher>> solos;
  if (sideBySide)
    for (int i = 0; i < *std::max_element(threadCounts.begin(), threadCounts.end()); ++i)
      solos.push_back(std::make_unique<SoloSearcher>());
  // n solo searches started together; each one's own time counts for its
  // rate (they search the same tree, so they end within moments of each other).
  auto runSideBySide = [&](size_t k, const char* fen) {
    const int n = threadCounts[k];
    std::vector<uint32_t> elapsed(size_t(n), 0);
    std::vector<std::thread> runners;
    for (int i = 0; i < n; ++i)
      runners.emplace_back([&, i] {
        elapsed[size_t(i)] = searchToDepth(*solos[size_t(i)]->searcher, solos[size_t(i)]->tc, fen, depth);
      });
    for (auto& r : runners) r.join();
    for (int i = 0; i < n; ++i) {
      soloNodes[k] += double(solos[size_t(i)]->searcher->totalNodes());
      soloSeconds[k] += elapsed[size_t(i)] / 1000.0 / n;
    }
  };
  // The machine's speed drifts: each run of a position searches it with
  // every thread count in turn, in reversed order every other run, so that
  // a slower or faster spell falls on all of them alike.
  for (size_t p = 0; p < positions; ++p) {
    for (int r = 0; r < runs; ++r) {
      for (size_t step = 0; step < counts; ++step) {
        const size_t k = r % 2 ? counts - 1 - step : step;
        const int threads = threadCounts[k];
        searcher->setThreads(threads);
        const uint32_t elapsed = searchToDepth(*searcher, tc, Positions[p], depth);
        times[k][p].push_back(elapsed);
        depthNodes[k][p].push_back(double(searcher->totalNodes()));
        nodes[k] += double(searcher->totalNodes());
        seconds[k] += elapsed / 1000.0;
        if (sideBySide && threads > 1) runSideBySide(k, Positions[p]);
      }
    }
  }

  std::printf("threads  median time-to-depth (ms)  relative  nodes/s (M)  median nodes-to-depth (M)  relative\n");
  std::vector<std::vector<double>> ratios(counts), nodeRatios(counts);
  double baseline = 0, nodeBaseline = 0;
  for (size_t k = 0; k < counts; ++k) {
    double total = 0, totalNodes = 0;
    for (size_t p = 0; p < positions; ++p) {
      const double time = median(times[k][p]), nodesToDepth = median(depthNodes[k][p]);
      total += time;
      totalNodes += nodesToDepth;
      // A search under the clock's millisecond counts as one millisecond.
      ratios[k].push_back(std::max(time, 1.0) / std::max(median(times[0][p]), 1.0));
      nodeRatios[k].push_back(nodesToDepth / median(depthNodes[0][p]));
    }
    if (k == 0) {
      baseline = total;
      nodeBaseline = totalNodes;
    }
    std::printf("%7d  %28.0f  %8.2f  %11.2f  %25.2f  %8.2f\n", threadCounts[k], total / double(positions),
                total / baseline, nodes[k] / seconds[k] / 1e6, totalNodes / double(positions) / 1e6,
                totalNodes / nodeBaseline);
  }
  // Sums favour the slowest positions; the median of the positions' own
  // ratios shows how typical a gain is.
  // Nodes do not depend on the machine's speed, which on a virtual machine
  // may differ from core to core and from minute to minute.
  auto byPosition = [&](const char* what, const std::vector<std::vector<double>>& table) {
    std::printf("\n%s relative to %d thread(s), by position\nthreads", what, threadCounts[0]);
    for (size_t p = 0; p < positions; ++p) std::printf("  pos%zu", p + 1);
    std::printf("  median\n");
    for (size_t k = 0; k < table.size(); ++k) {
      std::printf("%7d", threadCounts[k]);
      for (double x : table[k]) std::printf("  %4.2f", x);
      std::printf("  %6.2f\n", median(table[k]));
    }
  };
  byPosition("time to depth", ratios);
  byPosition("nodes to depth", nodeRatios);
  if (sideBySide) {
    const double one = nodes[0] / seconds[0];
    std::printf("\nside by side: n one-thread searches at once, each with its own table\n");
    std::printf("searches  nodes/s (M)  relative to %d thread(s)  n threads of one search, relative to this\n",
                threadCounts[0]);
    for (size_t k = 0; k < counts; ++k) {
      if (threadCounts[k] < 2) continue;
      const double rate = soloNodes[k] / soloSeconds[k];
      std::printf("%8d  %11.2f  %23.2f  %42.2f\n", threadCounts[k], rate / 1e6, rate / one,
                  nodes[k] / seconds[k] / rate);
    }
  }
  for (auto& solo : solos) solo->searcher->shutdown();
  searcher->shutdown();
  return 0;
}
