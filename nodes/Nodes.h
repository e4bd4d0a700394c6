// SPDX-License-Identifier: MIT
#pragma once

// The three node classes of the demonstration tree.

#include "nodes/NodeBase.h"
#include "nodes/NodeDerived1.h"
#include "nodes/NodeDerived2.h"
