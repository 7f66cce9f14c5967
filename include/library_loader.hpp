// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A shared library opened when it is first needed, and its calls found by
// name: how the dynamic builds start without the libraries that most runs
// never use (expat for quillfold, libX11 for tintswap).
#pragma once
#include "result.hpp"

// The library `file` (its soname, such as "libexpat.so.1") opened for its
// caller alone; the reason (the dynamic loader's words) when it cannot be.
Result<void*> open_library(const char* file);

// The address of the call `name` in `library`, opened from `file`; the
// reason, "FILE has no NAME", when it has none.
Result<void*> library_symbol(void* library, const char* file, const char* name);

// The same as a pointer of the call's own type.
template <typename Call>
Result<Call> library_call(void* library, const char* file, const char* name)
{
    const Result<void*> found = library_symbol(library, file, name);
    if (!found)
        return Result<Call>::failure(found.reason());
    return reinterpret_cast<Call>(found.value());
}
