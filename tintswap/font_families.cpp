// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// fontconfig's families. The library is opened by the first run that lists
// or checks them, so that every other run (each theme menu PekWM opens)
// starts without it and its configuration.
#include "font_families.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "library_loader.hpp"

namespace {

#define QF_FONTCONFIG_CALLS(call)                                                                       \
    call(FcFontList) call(FcFontSetDestroy) call(FcObjectSetAdd) call(FcObjectSetCreate) call(FcObjectSetDestroy) \
    call(FcPatternCreate) call(FcPatternDestroy) call(FcPatternGetString)

struct Fontconfig {
#define QF_POINTER(name) decltype(&::name) name = nullptr;
    QF_FONTCONFIG_CALLS(QF_POINTER)
#undef QF_POINTER
};

constexpr char kFile[] = "libfontconfig.so.1";

// The library's calls, all of them found; the reason when the library or
// one of them is missing.
Result<Fontconfig> load()
{
    const Result<void*> library = open_library(kFile);
    if (!library)
        return Result<Fontconfig>::failure(library.reason());
    Fontconfig calls;
#define QF_FIND(name)                                                                        \
    if (const auto call = library_call<decltype(calls.name)>(*library, kFile, #name)) {       \
        calls.name = *call;                                                                  \
    } else {                                                                                 \
        return Result<Fontconfig>::failure(call.reason());                                   \
    }
    QF_FONTCONFIG_CALLS(QF_FIND)
#undef QF_FIND
    return calls;
}

// The first family name of each font of `fonts`.
std::vector<std::string> first_names(const Fontconfig& fc, const FcFontSet& fonts)
{
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(fonts.nfont));
    for (int i = 0; i < fonts.nfont; ++i) {
        FcChar8* family = nullptr;
        if (fc.FcPatternGetString(fonts.fonts[i], FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr &&
            *family != '\0')
            names.emplace_back(reinterpret_cast<const char*>(family));
    }
    return names;
}

// Every font's first family name, as fontconfig's own configuration (the
// user's, loaded by this call) lists the fonts; the reason when it lists
// none. The configuration stays fontconfig's, never taken apart: the run
// ends soon after, and taking it apart only costs the listing time.
Result<std::vector<std::string>> list_names(const Fontconfig& fc)
{
    FcPattern* all = fc.FcPatternCreate();
    FcObjectSet* wanted = fc.FcObjectSetCreate();
    FcFontSet* fonts = nullptr;
    if (all != nullptr && wanted != nullptr && fc.FcObjectSetAdd(wanted, FC_FAMILY))
        fonts = fc.FcFontList(nullptr, all, wanted);
    if (wanted != nullptr)
        fc.FcObjectSetDestroy(wanted);
    if (all != nullptr)
        fc.FcPatternDestroy(all);
    if (fonts == nullptr)
        return Result<std::vector<std::string>>::failure(std::string(kFile) + " could not list the fonts");
    std::vector<std::string> names = first_names(fc, *fonts);
    fc.FcFontSetDestroy(fonts);
    return names;
}

} // namespace

Result<std::vector<std::string>> font_families()
{
    const Result<Fontconfig> fc = load();
    if (!fc)
        return Result<std::vector<std::string>>::failure(fc.reason());
    Result<std::vector<std::string>> names = list_names(*fc);
    if (!names)
        return names;
    // Byte order, as the theme menus sort their names; each family once.
    std::vector<std::string> families = std::move(names).value();
    std::sort(families.begin(), families.end());
    families.erase(std::unique(families.begin(), families.end()), families.end());
    return families;
}
