#pragma once

#include "Base/zoOS/zoOSDebugChannel.h"
#include "Geometry/defs/zoGeomDefsExport.h"

namespace zoGeom {

// The channel of every timing and count line of the geometry libraries.
ZO_GEOMDEFS_API zoOS::DebugChannel& debugChannel();

} // namespace zoGeom
