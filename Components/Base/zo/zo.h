#pragma once

#include "Base/zo/zoBaseExport.h"
#include "Base/zo/zoContainers.h"
#include "Base/zo/zoReference.h"
