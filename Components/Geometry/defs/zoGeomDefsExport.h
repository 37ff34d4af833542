#pragma once

// Symbols of libzoGeomDefs that hosts may call; everything else stays hidden.
#define ZO_GEOMDEFS_API __attribute__((visibility("default")))
