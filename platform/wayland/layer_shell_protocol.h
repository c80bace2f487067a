// The layer shell's generated header names an argument "namespace", which
// C++ keeps for itself.
#pragma once

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
