#pragma once

// Symbols of libzoGeomAlg that hosts may call; everything else stays hidden.
#define ZO_GEOMALG_API __attribute__((visibility("default")))
