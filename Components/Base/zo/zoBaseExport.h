#pragma once

// Symbols of libzoBase that hosts may call; everything else stays hidden.
#define ZO_BASE_API __attribute__((visibility("default")))
