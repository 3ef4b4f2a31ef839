#pragma once
// Every interface through which the subsystems talk to each other.

#include "Common/Core/IntfAttributes.h"
#include "Common/Core/IntfElements.h"
#include "Common/Core/IntfPaintServers.h"
#include "Common/Core/IntfPathData.h"
#include "Common/Core/IntfRender.h"
#include "Common/Core/IntfRoot.h"
#include "Common/Core/IntfSmil.h"
#include "Common/Core/IntfText.h"
