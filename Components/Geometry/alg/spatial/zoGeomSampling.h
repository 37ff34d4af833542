#pragma once

// Sample generators for ray casting: the base-2 bit-reversal table of the Hammersley points,
// scrambled radical inverses in bases 3, 5 and 7, area-preserving maps between the unit square and
// the unit sphere or a spherical cap, and random unit vectors and hemisphere directions.

#include "Base/zo/zoContainers.h"
#include "Base/zoLinear/zoLinearPoint.h"
#include "Geometry/alg/zoGeomAlgExport.h"

namespace zoGeom {

// table[i] is i with its lowest `bits` bits reversed; table and count are null and 0 until
// calculate. Copies own their own table.
class ZO_GEOMALG_API HammersleyPermutation2 {
public:
  HammersleyPermutation2() = default;
  HammersleyPermutation2(HammersleyPermutation2 const& other);
  HammersleyPermutation2& operator=(HammersleyPermutation2 const& other);
  ~HammersleyPermutation2();

  // Rebuilds the table with 2^bits entries, bits in 0..15. Other bits, or an allocation that
  // fails, leave the table empty (null, count 0).
  void calculate(int bits);

  int* table = nullptr;
  int count = 0;
};

// values[i] is the radical inverse of i in `base` with its digits scrambled by Faure's
// permutation (base 3: 0 1 2; 5: 0 3 2 1 4; 7: 0 2 5 3 1 4 6), computed in double and rounded to
// float. Null, 0, 0 until calculate. Copies own their own values.
class ZO_GEOMALG_API ScrambledHammersleySequence {
public:
  ScrambledHammersleySequence() = default;
  ScrambledHammersleySequence(ScrambledHammersleySequence const& other);
  ScrambledHammersleySequence& operator=(ScrambledHammersleySequence const& other);
  ~ScrambledHammersleySequence();

  // Rebuilds count values in base 3, 5 or 7. Another base leaves the sequence empty with base and
  // count 0; count <= 0, or an allocation that fails, leaves it empty with the base stored.
  // O(count log count).
  void calculate(int base, int count);

  float* values = nullptr;
  int base = 0;
  int count = 0;
};

// The unit vector of the square point (s, t): uniform over the sphere for uniform (s, t);
// t = 1 is the pole (0, 0, 1), t = 0 the pole (0, 0, -1). In float.
ZO_GEOMALG_API void mapSphericalToUniformCartesian(float s, float t, zoLinear::VectorFlt& out);

// The inverse of mapSphericalToUniformCartesian for a unit vector: s in [0, 1), 0 at the poles.
// A z rounded just past +-1 is taken as +-1.
ZO_GEOMALG_API void mapUniformCartesianToSpherical(zoLinear::VectorFlt const& v, float& s,
                                                   float& t);

// The unit vector of (s, t) in the cap z >= 1 - c, uniform over the cap for uniform (s, t):
// c = 2 is the whole sphere, c = 1 the upper hemisphere; t = 0 the pole (0, 0, 1).
ZO_GEOMALG_API void mapSphericalCapToUniformCartesian(float s, float t, float c,
                                                      zoLinear::VectorFlt& out);

// A random unit vector, uniform over the sphere, by rejection in the unit ball from drand48
// (three draws per try: z, then y, then x). drand48 is process-wide: not for concurrent calls.
ZO_GEOMALG_API void randomUnitVector(zoLinear::Vector& out);

// Fills every element of out (sized by the caller, neither resized nor cleared) with a random unit
// vector in the closed hemisphere of n, in order. Draws as randomUnitVector.
ZO_GEOMALG_API void computeHemisphereVectors(zoLinear::Vector const& n,
                                             zo::vector<zoLinear::Vector>& out);

} // namespace zoGeom
