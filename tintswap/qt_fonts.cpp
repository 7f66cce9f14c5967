// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
#include "qt_fonts.hpp"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char kVariant[] = "@Variant(";
// QVariant's type of a QFont, as QSettings streams it (Qt 4.0's form).
const unsigned char kFontType[] = {0, 0, 0, 64};

// QSettings' value without its quotes and escapes, as Qt reads it: \xHH
// (hex digits, greedy), \ooo (octal), \" and the C escapes.
std::string unescaped(const std::string& value)
{
    std::string text = value;
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 'x' || (c >= '0' && c <= '7')) {
            const bool hex = c == 'x';
            std::size_t end = hex ? i + 1 : i;
            unsigned long code = 0;
            while (end < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[end]))
                                             : text[end] >= '0' && text[end] <= '7') &&
                   (hex || end < i + 3)) {
                const char d = text[end++];
                code = code * (hex ? 16 : 8) +
                       static_cast<unsigned long>(std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                                                                              : (d | 0x20) - 'a' + 10);
            }
            out += static_cast<char>(code & 0xff);
            i = end - 1;
        } else {
            const char* from = "abfnrtv";
            const char* to = "\a\b\f\n\r\t\v";
            const char* at = std::strchr(from, c);
            out += at != nullptr && c != '\0' ? to[at - from] : c;
        }
    }
    return out;
}

// Bytes as QSettings writes them in @Variant(...): what its reader would
// take for part of an escape, and every byte that is not plain text,
// escaped.
std::string escaped(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && !std::isxdigit(u) && c != '\\' && c != '"') {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%x", u);
            out += hex;
        }
    }
    return out;
}

std::uint32_t be32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void put_be(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>(value >> (8 * i) & 0xff);
}

// UTF-8 to UTF-16, big-endian, as QDataStream writes a QString.
std::string utf16be(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        std::uint32_t code = length == 1 ? c : c & (0x7f >> length);
        for (int k = 1; k < length && i + static_cast<std::size_t>(k) < text.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3f);
        i += static_cast<std::size_t>(length);
        if (code >= 0x10000) {
            code -= 0x10000;
            put_be(out, 0xd800 + (code >> 10), 2);
            put_be(out, 0xdc00 + (code & 0x3ff), 2);
        } else {
            put_be(out, code, 2);
        }
    }
    return out;
}

// The streamed QFont of an @Variant(...) value: where its family ends
// (the point size follows, a double); false when it is not one.
bool variant_font(const std::string& value, std::string& bytes, std::size_t& familyEnd)
{
    const std::string text = unescaped(value);
    if (text.compare(0, std::strlen(kVariant), kVariant) != 0 || text.back() != ')')
        return false;
    bytes = text.substr(std::strlen(kVariant), text.size() - std::strlen(kVariant) - 1);
    if (bytes.size() < 8 || bytes.compare(0, 4, reinterpret_cast<const char*>(kFontType), 4) != 0)
        return false;
    const std::uint32_t length = be32(bytes, 4);
    familyEnd = 8 + (length == 0xffffffff ? 0 : length);
    return familyEnd + 8 <= bytes.size();
}

// Text as Qt 5's QSettings writes a string in quotes: '"' and '\\'
// escaped, each UTF-16 unit past ASCII as \xHHHH (Qt 5 reads the file's
// bytes as Latin-1), and a hex digit after that too.
std::string qt_string(const std::string& text)
{
    const std::string units = utf16be(text);
    std::string out = "\"";
    bool afterHex = false;
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(units[i]) << 8 | static_cast<unsigned char>(units[i + 1]);
        if (unit >= 0x80 || (afterHex && std::isxdigit(static_cast<int>(unit)))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%x", unit);
            out += hex;
            afterHex = true;
            continue;
        }
        if (unit == '"' || unit == '\\')
            out += '\\';
        out += static_cast<char>(unit);
        afterHex = false;
    }
    return out + "\"";
}

std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

} // namespace

std::string qt_font_value(const std::string& old, const std::string& family, const std::string& size, const FontLook& look,
                          bool qt6)
{
    std::string bytes;
    std::size_t familyEnd = 0;
    if (variant_font(old, bytes, familyEnd)) {
        std::string font = bytes.substr(0, 4);
        if (family.empty()) {
            font += bytes.substr(4, familyEnd - 4);
        } else {
            const std::string name = utf16be(family);
            put_be(font, name.size(), 4);
            font += name;
        }
        if (size.empty()) {
            font += bytes.substr(familyEnd, 8);
        } else {
            const double points = std::strtod(size.c_str(), nullptr);
            std::uint64_t bits;
            std::memcpy(&bits, &points, sizeof bits);
            put_be(font, bits, 8);
        }
        font += bytes.substr(familyEnd + 8);
        return "\"" + std::string(kVariant) + escaped(font) + ")\"";
    }
    std::vector<std::string> parts = fields(unescaped(old));
    // A font is sized in points or in pixels.
    if (parts.size() < 10 || (std::strtod(parts[1].c_str(), nullptr) <= 0 && std::strtod(parts[2].c_str(), nullptr) <= 0)) {
        parts = fields(qt6 ? "Sans Serif,10,-1,5,400,0,0,0,0,0,0,0,0,0,0,1" : "Sans Serif,10,-1,5,50,0,0,0,0,0");
        parts[0] = look.family;
        parts[1] = look.size;
    }
    if (!family.empty())
        parts[0] = family;
    if (!size.empty()) {
        parts[1] = size;
        parts[2] = "-1";  // sized in points, not pixels
    }
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return qt_string(text);
}
