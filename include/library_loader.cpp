// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "library_loader.hpp"

#include <dlfcn.h>
#include <string>

// Wraps dlopen and dlsym so that failure comes back as a Result's reason; the handle from
// open_library is what library_symbol searches.
Result<void*> open_library(const char* file)
{
    // RTLD_LAZY leaves functions unresolved until first called.
    void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return Result<void*>::failure(::dlerror());
    return library;
}

Result<void*> library_symbol(void* library, const char* file, const char* name)
{
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr)
        return Result<void*>::failure(std::string(file) + " has no " + name);
    return symbol;
}
