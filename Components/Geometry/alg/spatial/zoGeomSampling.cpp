// Sampling sequences. The bit-reversal table halves a weight per bit (O(count * bits)); the
// scrambled radical inverse sums permuted digits (Faure, "Good permutations for extreme
// discrepancy", 1992), O(log_base i) per value. The sphere maps are the cylindrical equal-area
// projection (z = cos theta uniform), in float.

#include "Geometry/alg/spatial/zoGeomSampling.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/zoLinear/zoLinearFunctions.h"

namespace zoGeom {

namespace {

// 2 pi rounded to float, the angle scale of the sphere maps.
constexpr float kTwoPi = 6.2831855f;
// Below this |sin theta| the vector is taken as a pole, where the azimuth is meaningless.
constexpr float kPoleSin = 0.001f;

constexpr int kFaure3[3] = {0, 1, 2};
constexpr int kFaure5[5] = {0, 3, 2, 1, 4};
constexpr int kFaure7[7] = {0, 2, 5, 3, 1, 4, 6};

int const* faurePermutation(int base) {
  switch (base) {
  case 3:
    return kFaure3;
  case 5:
    return kFaure5;
  case 7:
    return kFaure7;
  default:
    return nullptr;
  }
}

// A copy of count elements of src, or null when there are none or the allocation fails (then
// count becomes 0).
template <class T> T* copyArray(T const* src, int& count) {
  if (!src || count <= 0) {
    count = 0;
    return nullptr;
  }
  T* dst = new (std::nothrow) T[count];
  if (!dst) {
    count = 0;
    return nullptr;
  }
  std::memcpy(dst, src, sizeof(T) * (size_t)count);
  return dst;
}

} // namespace

HammersleyPermutation2::HammersleyPermutation2(HammersleyPermutation2 const& other)
    : count(other.count) {
  table = copyArray(other.table, count);
}

HammersleyPermutation2& HammersleyPermutation2::operator=(HammersleyPermutation2 const& other) {
  if (this != &other) {
    int n = other.count;
    int* t = copyArray(other.table, n);
    delete[] table;
    table = t;
    count = n;
  }
  return *this;
}

HammersleyPermutation2::~HammersleyPermutation2() { delete[] table; }

void HammersleyPermutation2::calculate(int bits) {
  delete[] table;
  table = nullptr;
  count = 0;
  // 16-bit arithmetic of the table's definition: more bits would not fit.
  if (bits < 0 || bits > 15)
    return;
  int const n = 1 << bits;
  table = new (std::nothrow) int[n];
  if (!table)
    return;
  count = n;
  for (int i = 0; i < n; ++i) {
    unsigned d = (unsigned)n, sum = 0u;
    for (unsigned j = (unsigned)i; j != 0u; j >>= 1) {
      d >>= 1;
      if (j & 1u)
        sum += d;
    }
    table[i] = (int)sum;
  }
}

ScrambledHammersleySequence::ScrambledHammersleySequence(ScrambledHammersleySequence const& other)
    : base(other.base), count(other.count) {
  values = copyArray(other.values, count);
}

ScrambledHammersleySequence&
ScrambledHammersleySequence::operator=(ScrambledHammersleySequence const& other) {
  if (this != &other) {
    int n = other.count;
    float* v = copyArray(other.values, n);
    delete[] values;
    values = v;
    base = other.base;
    count = n;
  }
  return *this;
}

ScrambledHammersleySequence::~ScrambledHammersleySequence() { delete[] values; }

void ScrambledHammersleySequence::calculate(int newBase, int newCount) {
  delete[] values;
  values = nullptr;
  count = 0;
  int const* perm = faurePermutation(newBase);
  base = perm ? newBase : 0;
  if (!perm || newCount <= 0)
    return;
  values = new (std::nothrow) float[newCount];
  if (!values)
    return;
  count = newCount;
  for (int i = 0; i < newCount; ++i) {
    double const f0 = 1.0 / newBase;
    double f = f0, sum = 0.0;
    for (int j = i; j > 0; j /= newBase) {
      sum += perm[j % newBase] * f;
      f *= f0;
    }
    values[i] = (float)sum;
  }
}

void mapSphericalToUniformCartesian(float s, float t, zoLinear::VectorFlt& out) {
  float const theta = std::acos(2.0f * t - 1.0f);
  float const phi = s * kTwoPi;
  float const st = std::sin(theta);
  out = zoLinear::VectorFlt(std::cos(phi) * st, std::sin(phi) * st, std::cos(theta));
}

void mapUniformCartesianToSpherical(zoLinear::VectorFlt const& v, float& s, float& t) {
  float const z = v.z > 1.0f ? 1.0f : (v.z < -1.0f ? -1.0f : v.z);
  float const theta = std::acos(z);
  float const sigma = std::sin(theta);
  if (std::fabs(sigma) >= kPoleSin) {
    s = (float)std::atan2(v.y / sigma, v.x / sigma) / kTwoPi;
    if (s < 0.0f)
      s += 1.0f;
  } else {
    s = 0.0f;
  }
  t = (1.0f + std::cos(theta)) * 0.5f;
}

void mapSphericalCapToUniformCartesian(float s, float t, float c, zoLinear::VectorFlt& out) {
  float const a = t * c;
  float const r = std::sqrt((2.0f - a) * a);
  float const phi = s * kTwoPi;
  out = zoLinear::VectorFlt(r * std::cos(phi), r * std::sin(phi), 1.0f - a);
}

void randomUnitVector(zoLinear::Vector& out) {
  for (;;) {
    double const r1 = drand48();
    double const r2 = drand48();
    double const r3 = drand48();
    double const x = 2.0 * r3 - 1.0, y = 2.0 * r2 - 1.0, z = 2.0 * r1 - 1.0;
    double const len2 = (x * x + y * y) + z * z;
    // Inside the unit ball for uniformity; away from the centre so that rounding does not bias
    // the direction.
    if (len2 >= 1.0 || len2 < 0.01)
      continue;
    double const len = std::sqrt(len2);
    out = zoLinear::Vector(x / len, y / len, z / len);
    return;
  }
}

void computeHemisphereVectors(zoLinear::Vector const& n, zo::vector<zoLinear::Vector>& out) {
  for (zoLinear::Vector& v : out) {
    randomUnitVector(v);
    if (zoLinear::dot(v, n) < 0.0)
      v = -v;
  }
}

} // namespace zoGeom
