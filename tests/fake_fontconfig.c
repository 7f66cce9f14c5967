// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// A stand-in libfontconfig.so.1 for the tests of a fontconfig that fails:
// its calls are there, but it lists no fonts; built without FcFontList
// (QF_WITHOUT_LIST) it lacks one of the calls tintswap needs.
#include <stddef.h>

static int object;

void* FcPatternCreate(void) { return &object; }
void FcPatternDestroy(void* pattern) { (void)pattern; }
void* FcObjectSetCreate(void) { return &object; }
int FcObjectSetAdd(void* set, const char* name) { (void)set; (void)name; return 1; }
void FcObjectSetDestroy(void* set) { (void)set; }
void FcFontSetDestroy(void* fonts) { (void)fonts; }
int FcPatternGetString(const void* pattern, const char* name, int n, unsigned char** value)
{
    (void)pattern; (void)name; (void)n; (void)value;
    return 1;  // FcResultNoMatch
}
#ifndef QF_WITHOUT_LIST
void* FcFontList(void* config, void* pattern, void* objects)
{
    (void)config; (void)pattern; (void)objects;
    return NULL;
}
#endif
