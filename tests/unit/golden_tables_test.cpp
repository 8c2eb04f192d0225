// The whole show against its golden tables in tests/golden/: every scene's
// fingerprints, the finale's ramps and the closing fade, and where each Escape
// case ends the show. A failure names the first entry that differs and the
// command that rewrites the tables when the change is meant.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/show/golden_tables.h"

namespace {

std::string TablePath(const GoldenTable& table) {
    return std::string(QUILLMOOR_SOURCE_DIR) + "/tests/golden/" + table.file;
}

std::string HowToRewrite() {
    return std::string("If the show is meant to change, rewrite the tables with\n  cmake --build ") +
           QUILLMOOR_BINARY_DIR + " --target update-golden-tables\nand review the diff (git diff tests/golden).";
}

std::string Where(const GoldenTable& table, int line) {
    std::string where = std::string("tests/golden/") + table.file;
    if (line > 0) where += ':' + std::to_string(line);
    return where;
}

::testing::AssertionResult MatchesTable(const GoldenTable& table, const std::vector<std::string>& show) {
    const std::vector<TableEntry> stored = ReadTableEntries(TablePath(table));
    if (stored.empty()) return ::testing::AssertionFailure() << Where(table, 0) << " is missing or empty.\n" << HowToRewrite();
    for (size_t i = 0; i < stored.size() || i < show.size(); ++i) {
        const std::string want = i < stored.size() ? stored[i].text : "(no entry)";
        const std::string got = i < show.size() ? show[i] : "(no entry)";
        if (want != got)
            return ::testing::AssertionFailure()
                   << Where(table, i < stored.size() ? stored[i].line : stored.back().line + 1)
                   << " is the first entry that differs:\n  table: " << want << "\n  show:  " << got << "\n"
                   << HowToRewrite();
    }
    return ::testing::AssertionSuccess();
}

// --- on the default show (one run, shared by every WholeShow* test) --------------

TEST(WholeShowGolden, EverySceneShowsWhatItsTableSays) {
    EXPECT_TRUE(MatchesTable(SceneTableFile, SceneTable(DefaultShow())));
}

TEST(WholeShowGolden, FinaleRampsAndClosingFadeFollowTheirTable) {
    EXPECT_TRUE(MatchesTable(ClosingTableFile, ClosingTable(DefaultShow())));
}

// --- Escape: one run per case, each its own test -----------------------------------

class EscapeTable : public ::testing::TestWithParam<size_t> {};

TEST_P(EscapeTable, ShowEndsWhereTheTableSays) {
    const EscapeCase& keys = EscapeCases()[GetParam()];
    const std::string prefix = EscapeKeys(keys) + EscapeArrow;
    const std::string got = EscapeLine(keys);
    for (const TableEntry& entry : ReadTableEntries(TablePath(EscapeTableFile))) {
        if (entry.text.compare(0, prefix.size(), prefix) != 0) continue;
        EXPECT_EQ(entry.text, got) << Where(EscapeTableFile, entry.line) << " differs from the show.\n" << HowToRewrite();
        return;
    }
    ADD_FAILURE() << Where(EscapeTableFile, 0) << " has no entry for " << EscapeKeys(keys) << "; the show gives\n  "
                  << got << "\n" << HowToRewrite();
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeTable, ::testing::Range<size_t>(0, EscapeCases().size()));

TEST(EscapeTableFile, HasOneEntryForEachCaseInOrder) {
    std::vector<std::string> cases;
    for (const EscapeCase& keys : EscapeCases()) cases.push_back(EscapeKeys(keys));
    std::vector<std::string> stored;
    for (const TableEntry& entry : ReadTableEntries(TablePath(EscapeTableFile)))
        stored.push_back(entry.text.substr(0, entry.text.find(EscapeArrow)));
    EXPECT_EQ(stored, cases) << HowToRewrite();
}

}  // namespace
