#pragma once
// The one test of UTF-8 that every reader of texts applies: gettext's tools
// and Windows refuse what it refuses (overlong forms, surrogates, code points
// above U+10FFFF, cut sequences), so nothing that fails it is written or read.
#include <cstdint>
#include <string>

// Length of the valid UTF-8 sequence at text[i] of a text of length bytes, or
// 0 when the byte there starts none.
int Utf8SequenceLength(const unsigned char* text, uint64_t i, uint64_t length);
// True when every byte belongs to a valid sequence.
bool IsUtf8(const unsigned char* text, uint64_t length);
bool IsUtf8(const std::string& text);
