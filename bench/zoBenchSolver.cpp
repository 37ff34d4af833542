// The conjugate-gradient solver on A = L + 1e-2 I, L the cotangent Laplacian of the bunny
// (34,835 unknowns) and of the bunny subdivided twice at edge midpoints (557,330), b uniform in
// [-1, 1], x0 = 0, until |r| <= 1e-8 |b| (eps = 0), with the diagonal and the incomplete
// Cholesky preconditioner, one thread (the solver is serial). Reported beside the time per solve:
// CG iterations, preconditioner set-up and solve CPU seconds, the final relative residual and the
// diagonal shift the incomplete factor needed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <time.h>
#include <utility>
#include <vector>

#include "Geometry/alg/solver/zoGeomConjugateGradient.h"
#include "zoBenchSupport.h"

namespace {

struct TriangleMesh {
  std::vector<double> xyz;
  std::vector<int> tris;
  int numVertices() const { return static_cast<int>(xyz.size() / 3); }
};

// Each triangle becomes four through its edge midpoints (one new vertex per edge).
TriangleMesh subdivide(TriangleMesh const& in) {
  TriangleMesh out{in.xyz, {}};
  std::map<std::pair<int, int>, int> mid;
  auto midpoint = [&](int a, int b) {
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = mid.find(key);
    if (it != mid.end())
      return it->second;
    int const v = out.numVertices();
    for (int k = 0; k < 3; ++k)
      out.xyz.push_back(0.5 * (in.xyz[3 * a + k] + in.xyz[3 * b + k]));
    mid.emplace(key, v);
    return v;
  };
  for (std::size_t t = 0; t + 2 < in.tris.size(); t += 3) {
    int const a = in.tris[t], b = in.tris[t + 1], c = in.tris[t + 2];
    int const ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
    out.tris.insert(out.tris.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
  }
  return out;
}

// L + 1e-2 I: per triangle corner, w = clamp(cot, +-1e4) / 2 on the opposite edge (i, j):
// L(i, j) -= w, L(j, i) -= w, L(i, i) += w, L(j, j) += w.
void assemble(TriangleMesh const& m, zoGeom::SparseMatrix& a) {
  int const n = m.numVertices();
  a.setToZero(n);
  // Keeps one flat sliver's cotangent from swamping the system.
  double const cotLimit = 1e4;
  for (std::size_t t = 0; t + 2 < m.tris.size(); t += 3)
    for (int k = 0; k < 3; ++k) {
      int const o = m.tris[t + k], i = m.tris[t + (k + 1) % 3], j = m.tris[t + (k + 2) % 3];
      double u[3], v[3];
      for (int c = 0; c < 3; ++c) {
        u[c] = m.xyz[3 * i + c] - m.xyz[3 * o + c];
        v[c] = m.xyz[3 * j + c] - m.xyz[3 * o + c];
      }
      double const dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
      double const uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      double const vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
      double const den = std::sqrt(std::max(0.0, uu * vv - dot * dot));
      double cot = den > 0.0 ? dot / den : cotLimit;
      cot = std::max(-cotLimit, std::min(cotLimit, cot));
      double const w = 0.5 * cot;
      a.addToElement(i, j, -w);
      a.addToElement(j, i, -w);
      a.addToElement(i, i, w);
      a.addToElement(j, j, w);
    }
  for (int i = 0; i < n; ++i)
    a.addToElement(i, i, 1e-2);
}

struct System {
  zoGeom::SparseMatrix a;
  zoGeom::NVector b;
};

// 0: the bunny, 1: the bunny subdivided twice. Null when bunny.obj cannot be read.
System const* systemOf(int which) {
  static std::unique_ptr<System> systems[2];
  static bool built = false;
  if (!built) {
    built = true;
    std::unique_ptr<zoGeom::CompactMesh> bunny = zoBench::readBunnyMesh();
    if (bunny) {
      TriangleMesh m;
      float const* xyz = bunny->getVerticesRaw();
      m.xyz.assign(xyz, xyz + 3 * static_cast<std::size_t>(bunny->getNumVertices()));
      int const* t = bunny->getTrianglesRaw();
      m.tris.assign(t, t + 3 * static_cast<std::size_t>(bunny->getNumTriangles()));
      for (int s = 0; s < 2; ++s) {
        if (s == 1)
          m = subdivide(subdivide(m));
        systems[s] = std::make_unique<System>();
        assemble(m, systems[s]->a);
        int const n = m.numVertices();
        std::mt19937 rng(17u);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        systems[s]->b.setToZero(n);
        for (int i = 0; i < n; ++i)
          systems[s]->b[i] = u(rng);
      }
    }
  }
  return systems[which].get();
}

// CPU seconds of this thread: on a shared machine the wall clock also counts other work.
double cpuNow() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Arguments: mesh (0 bunny, 1 subdivided), preconditioner (0 diagonal, 1 incomplete Cholesky).
void BM_ConjugateGradient(benchmark::State& state) {
  zoBench::setThreads(state, 1);
  System const* sys = systemOf(static_cast<int>(state.range(0)));
  if (!sys) {
    state.SkipWithError("bunny.obj not found");
    return;
  }
  int const n = sys->a.size();
  double setup = 0.0, solve = 0.0, relres = 0.0, shift = 0.0;
  int iterations = 0, code = 0;
  for (auto _ : state) {
    zoGeom::ConjugateGradient cg(n);
    cg.A().copy(sys->a);
    double t0 = cpuNow();
    if (state.range(1) == 0)
      cg.initDiagonalPreconditioner();
    else
      cg.initIncompleteCholeskyPreconditioner();
    setup = cpuNow() - t0;
    t0 = cpuNow();
    cg.initialize(sys->b, zoGeom::NVector(n));
    zoGeom::ConjugateGradient::Status s(zoGeom::ConjugateGradient::Continue);
    while (!(s = cg.iterate(1e-8, 0.0)).isDone()) {
    }
    solve = cpuNow() - t0;
    iterations = cg.getIteration();
    code = s.code();
    relres = cg.getConvergenceValue();
    if (state.range(1) == 1) {
      zoGeom::IncompleteCholeskyPreconditioner ic(sys->a);
      shift = ic.getDiagonalShift();
    }
  }
  state.counters["n"] = n;
  state.counters["cg_iterations"] = iterations;
  state.counters["code"] = code;
  state.counters["setup_s"] = setup;
  state.counters["solve_s"] = solve;
  state.counters["rel_residual"] = relres;
  state.counters["ic_shift"] = shift;
}

BENCHMARK(BM_ConjugateGradient)
    ->ArgNames({"subdivided", "ic"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
