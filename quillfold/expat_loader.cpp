// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// The dynamic build's expat: loaded when --recent first reads the recent
// files, so that every other run (each menu PekWM opens) starts without it.
// Each expat call goes on through a pointer into the library. The static
// build links expat's archive and has no such file.
#include <expat.h>
#include <string>

#include "library_loader.hpp"
#include "say.hpp"

namespace {

#define QF_EXPAT_CALLS(call)                                                                                       \
    call(XML_ErrorString) call(XML_GetCurrentByteIndex) call(XML_GetCurrentLineNumber) call(XML_GetErrorCode)      \
    call(XML_Parse) call(XML_ParserCreate) call(XML_ParserFree) call(XML_SetCharacterDataHandler)                  \
    call(XML_SetElementHandler) call(XML_SetEntityDeclHandler) call(XML_SetExternalEntityRefHandler)               \
    call(XML_SetParamEntityParsing) call(XML_SetStartDoctypeDeclHandler) call(XML_SetUserData) call(XML_StopParser)

struct Expat {
#define QF_POINTER(name) decltype(&::name) name = nullptr;
    QF_EXPAT_CALLS(QF_POINTER)
#undef QF_POINTER
};

constexpr char kFile[] = "libexpat.so.1";

// The library's calls, all of them found; nullptr (said once) when the
// library or one of them is missing.
const Expat* load()
{
    // Opened once, at the first call; the calls kept from then on.
    // Opened once, at the first call; the calls kept from then on.
    static const Expat* const loaded = []() -> const Expat* {
        static Expat calls;
        const Result<void*> library = open_library(kFile);
        if (!library) {
            say("quillfold: " + library.reason());
            return nullptr;
        }
#define QF_FIND(name)                                                                  \
    if (const auto call = library_call<decltype(calls.name)>(*library, kFile, #name)) { \
        calls.name = *call;                                                            \
    } else {                                                                           \
        say("quillfold: " + call.reason());                                             \
        return nullptr;                                                                \
    }
        QF_EXPAT_CALLS(QF_FIND)
#undef QF_FIND
        return &calls;
    }();
    return loaded;
}

// Past XML_ParserCreate: a parser exists, so the library is there.
const Expat& x()
{
    return *load();
}

} // namespace

extern "C" {

XML_Parser XMLCALL XML_ParserCreate(const XML_Char* encoding)
{
    const Expat* expat = load();
    return expat != nullptr ? expat->XML_ParserCreate(encoding) : nullptr;
}

void XMLCALL XML_ParserFree(XML_Parser parser)
{
    x().XML_ParserFree(parser);
}

void XMLCALL XML_SetUserData(XML_Parser parser, void* data)
{
    x().XML_SetUserData(parser, data);
}

void XMLCALL XML_SetElementHandler(XML_Parser parser, XML_StartElementHandler start, XML_EndElementHandler end)
{
    x().XML_SetElementHandler(parser, start, end);
}

void XMLCALL XML_SetCharacterDataHandler(XML_Parser parser, XML_CharacterDataHandler handler)
{
    x().XML_SetCharacterDataHandler(parser, handler);
}

int XMLCALL XML_SetParamEntityParsing(XML_Parser parser, enum XML_ParamEntityParsing parsing)
{
    return x().XML_SetParamEntityParsing(parser, parsing);
}

void XMLCALL XML_SetStartDoctypeDeclHandler(XML_Parser parser, XML_StartDoctypeDeclHandler handler)
{
    x().XML_SetStartDoctypeDeclHandler(parser, handler);
}

void XMLCALL XML_SetEntityDeclHandler(XML_Parser parser, XML_EntityDeclHandler handler)
{
    x().XML_SetEntityDeclHandler(parser, handler);
}

void XMLCALL XML_SetExternalEntityRefHandler(XML_Parser parser, XML_ExternalEntityRefHandler handler)
{
    x().XML_SetExternalEntityRefHandler(parser, handler);
}

enum XML_Status XMLCALL XML_Parse(XML_Parser parser, const char* text, int length, int final)
{
    return x().XML_Parse(parser, text, length, final);
}

enum XML_Error XMLCALL XML_GetErrorCode(XML_Parser parser)
{
    return x().XML_GetErrorCode(parser);
}

const XML_LChar* XMLCALL XML_ErrorString(enum XML_Error code)
{
    return x().XML_ErrorString(code);
}

XML_Size XMLCALL XML_GetCurrentLineNumber(XML_Parser parser)
{
    return x().XML_GetCurrentLineNumber(parser);
}

XML_Index XMLCALL XML_GetCurrentByteIndex(XML_Parser parser)
{
    return x().XML_GetCurrentByteIndex(parser);
}

enum XML_Status XMLCALL XML_StopParser(XML_Parser parser, XML_Bool resumable)
{
    return x().XML_StopParser(parser, resumable);
}

} // extern "C"
