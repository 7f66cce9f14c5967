// SPDX-License-Identifier: GPL-2.0-or-later
// Copyright (C) 2026 The quillfold developers
// Texts that test the actions and labels of every PekWM release hardest.
#pragma once
#include <string>
#include <vector>

// Bytes that start a UTF-8 character, each next to what PekWM or the shell
// read specially, and whole characters.
inline std::vector<std::string> lead_byte_texts()
{
    std::vector<std::string> texts = {"caf\xc3\xa9", "\xe2\x86\xb5", "\xf0\x9f\x98\x80!", "\xc3", "x\xef\xbc"};
    for (unsigned lead : {0xc0u, 0xc3u, 0xdfu, 0xe9u, 0xefu, 0xf0u, 0xf7u, 0xf8u, 0xfbu, 0xfcu, 0xfdu, 0xfeu, 0xffu}) {
        for (const char* after : {"\\", "\\\\", "\"", "$", "$_HOME", ";", "'", " ", "_", "\\;x", "a\\b", "\xc3\\"}) {
            texts.push_back(std::string(1, static_cast<char>(lead)) + after);
            texts.push_back("a" + std::string(1, static_cast<char>(lead)) + after + "z");
        }
    }
    return texts;
}
