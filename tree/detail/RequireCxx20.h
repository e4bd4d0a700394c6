// SPDX-License-Identifier: MIT
#pragma once

// The first thing every public header includes: below C++20 the compiler stops here, with one
// line that says why, instead of tripping over the concepts and ranges the headers use.
#if (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 202002L
#error "GenericTree needs C++20 (-std=c++20)"
// A missing include is a fatal error, where #error lets the compiler go on to the rest.
#include "GenericTree needs C++20"
#endif
