// The text console: lines of code page 437 bytes, written as UTF-8 with a line feed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Writes one line to standard output (headless: to its captured output).
void PlatformConsoleLine(const uint8_t* cp437, size_t length);

// Code page 437 bytes to UTF-8 (shared by every back end).
std::string Cp437ToUtf8(const uint8_t* cp437, size_t length);
