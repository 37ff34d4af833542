#pragma once

// Absolute tolerances shared by the geometry code. Callers that work at a scale far from 1 pass
// their own, scaled, tolerance where a function takes one.
namespace zoLinear {

// Lengths and distances in double: two points closer than this are the same point.
inline constexpr double epsilonTol = 1e-10;
// Squared lengths in double; the square of epsilonTol.
inline constexpr double epsilon2Tol = 1e-20;
// Lengths and distances in float: about ten float ulps at unit scale.
inline constexpr float epsilonTolFlt = 1e-6f;
// A squared sine between unit directions: below it two directions count as parallel
// (about 1e-6 rad), so lines and planes built on them do not meet.
inline constexpr double perpendicular2Tol = 1e-12;
// A cosine between directions: at or above it two directions count as parallel.
inline constexpr double parallelTol = 0.999999;

} // namespace zoLinear
