// The golden tables: what the whole show must show, kept as small text tables in
// tests/golden/ and made by running the show, never by hand. The unit tests
// compare a fresh run with them; tests/show/update_golden_tables.cpp rewrites them.
#pragma once
#include <string>
#include <vector>

#include "tests/show/show_run.h"

// The command that rewrites every table from the show as it now is.
inline constexpr const char* RegenerateCommand = "cmake --build --preset release --target update-golden-tables";

// Every scene and credit page: its length, and fingerprints (screen, DAC,
// scan-line setting) of its refreshes +0, +1, the middle one and the last one,
// counted from the scene's start.
std::vector<std::string> SceneTable(const ShowRecord& show);

// The finale's ramp order and its first cycle refresh by refresh, then the
// closing fade's volume and palette level at each step.
std::vector<std::string> ClosingTable(const ShowRecord& show);

// One Escape case: key events counted from scene starts.
using EscapeCase = std::vector<SceneKey>;
const std::vector<EscapeCase>& EscapeCases();
// The keys of a case, as written at the start of its table line.
std::string EscapeKeys(const EscapeCase& keys);
// Runs the show with the case's keys: "keys => route | status | printed | files".
std::string EscapeLine(const EscapeCase& keys);
// The separator between a line's keys and what the show did.
inline constexpr const char* EscapeArrow = "  =>  ";

struct GoldenTable {
    const char* file;    // in tests/golden/
    const char* header;  // comment lines written above the entries
};
extern const GoldenTable SceneTableFile, ClosingTableFile, EscapeTableFile;

// The entries of a table file: every line but blank ones and "#" comments, with
// their line numbers. Empty when the file cannot be read.
struct TableEntry {
    int line;
    std::string text;
};
std::vector<TableEntry> ReadTableEntries(const std::string& path);
// Writes the header (with the regenerating command) and the entries.
bool WriteTable(const std::string& path, const GoldenTable& table, const std::vector<std::string>& entries);
