// Rewrites the golden tables from the show as it now is:
//
//   update-golden-tables DIR      (DIR is tests/golden; the build target
//                                  update-golden-tables passes it)
//
// Review the diff afterwards: every changed line is something the show now does
// differently.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/show/golden_tables.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: update-golden-tables DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<std::string> escape;
    for (const EscapeCase& c : EscapeCases()) escape.push_back(EscapeLine(c));
    const struct {
        const GoldenTable& table;
        std::vector<std::string> entries;
    } tables[] = {
        {SceneTableFile, SceneTable(DefaultShow())},
        {ClosingTableFile, ClosingTable(DefaultShow())},
        {EscapeTableFile, escape},
    };
    for (const auto& t : tables) {
        const std::string path = dir + "/" + t.table.file;
        if (!WriteTable(path, t.table, t.entries)) {
            std::fprintf(stderr, "update-golden-tables: cannot write %s\n", path.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s: %zu entries\n", path.c_str(), t.entries.size());
    }
    return 0;
}
