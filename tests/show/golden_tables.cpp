// The golden tables: their entries made from runs of the show, and their files.
#include "tests/show/golden_tables.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <fstream>

namespace {

constexpr uint8_t Press = 1, Release = 129;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    return line;
}

size_t SceneIndex(const ShowRecord& show, const std::string& name) {
    for (size_t i = 0; i < show.scenes.size(); ++i)
        if (show.scenes[i].name == name) return i;
    return show.scenes.size();
}

std::string Fingerprint(const RefreshPrint& p) {
    return Format("screen %016" PRIx64 "  dac %016" PRIx64 "  scan %u", p.screen, p.dac, p.maxScanLine);
}

std::string Rgb(const std::array<uint8_t, 768>& dac, int colour) {
    return Format("%u,%u,%u", dac[3 * colour], dac[3 * colour + 1], dac[3 * colour + 2]);
}

// Colours 0..63, the ones the finale's ramps set.
std::string Ramp(const std::array<uint8_t, 768>& dac) {
    return Format("colour 0 = %s  colour 63 = %s  colours 0-63 %016" PRIx64, Rgb(dac, 0).c_str(),
                  Rgb(dac, 63).c_str(), HashBytes(dac.data(), 192));
}

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) out += c == '\n' ? std::string("\\n") : c == '"' ? std::string("\\\"") : std::string(1, c);
    return out + "\"";
}

}  // namespace

// --- scenes --------------------------------------------------------------------

std::vector<std::string> SceneTable(const ShowRecord& show) {
    std::vector<std::string> lines;
    for (size_t i = 0; i < show.scenes.size(); ++i) {
        const std::string label = SceneLabel(show.scenes, i);
        const uint64_t start = show.scenes[i].refresh, length = SceneLength(show, i);
        lines.push_back(Format("%-18s length %" PRIu64, label.c_str(), length));
        if (length == 0) continue;  // its work shows in the next scene's first refresh
        std::vector<uint64_t> offsets = {0, 1, length / 2, length - 1};
        std::sort(offsets.begin(), offsets.end());
        offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
        for (uint64_t offset : offsets) {
            if (offset >= length) continue;
            lines.push_back(Format("%-18s +%-5" PRIu64 " %s", label.c_str(), offset,
                                   Fingerprint(show.refreshes[start + offset]).c_str()));
        }
    }
    return lines;
}

// --- finale and closing fade ------------------------------------------------------

std::vector<std::string> ClosingTable(const ShowRecord& show) {
    std::vector<std::string> lines;
    const size_t finale = SceneIndex(show, "FinaleScene"), fade = SceneIndex(show, "ClosingFadeScene");
    if (fade >= show.scenes.size()) return {"the show never reached its closing fade"};
    const size_t fadeFirstQuery = show.scenes[fade].firstQuery;

    // One query per finale cycle, after its backward run: the DAC then holds that cycle's ramp.
    std::vector<const DacAtQuery*> cycles, passes;
    for (const DacAtQuery& d : show.finaleDac) (d.query < fadeFirstQuery ? cycles : passes).push_back(&d);
    const size_t shown = std::min<size_t>(cycles.size(), 6);
    for (size_t c = 0; c < shown; ++c) lines.push_back(Format("finale cycle %zu   %s", c + 1, Ramp(cycles[c]->dac).c_str()));
    if (!cycles.empty())
        lines.push_back(Format("finale cycle %-3zu %s  (the last)", cycles.size(), Ramp(cycles.back()->dac).c_str()));

    // The first cycle refresh by refresh: the frames forward, frame 9 three times, back.
    const uint64_t start = show.scenes[finale].refresh;
    for (uint64_t offset = 0; offset <= 22 && offset < SceneLength(show, finale); ++offset)
        lines.push_back(Format("finale +%-3" PRIu64 "     %s", offset, Fingerprint(show.refreshes[start + offset]).c_str()));

    // The fade: each pass sets the volume, then uploads the palette and queries; a
    // pass is named by the row its level came from. Passes alike in a row are one
    // line, with their count.
    std::string previous;
    int alike = 0;
    const auto flush = [&] {
        if (alike > 0) lines.push_back(previous + Format("  x%d", alike));
    };
    for (size_t k = 0; k < passes.size(); ++k) {
        const size_t query = passes[k]->query;
        std::string volumes;
        for (const VolumeSet& v : show.volumes)
            if (v.queriesBefore == query) {
                if (!volumes.empty()) volumes += ',';
                volumes += std::to_string(v.volume);
            }
        const std::string source = k == 0 ? std::string("the finale's ramp") : "row " + std::to_string(show.queries[query - 1].row);
        const auto& dac = passes[k]->dac;
        const std::string line = Format("fade after %-17s volume %-5s brightest %2u  dac %016" PRIx64, source.c_str(),
                                        volumes.empty() ? "none" : volumes.c_str(),
                                        *std::max_element(dac.begin(), dac.end()), HashBytes(dac.data(), dac.size()));
        if (line != previous) {
            flush();
            previous = line;
            alike = 0;
        }
        ++alike;
    }
    flush();
    if (!passes.empty()) lines.push_back(Format("fade ends on row %u", show.queries[passes.back()->query].row));
    return lines;
}

// --- Escape ------------------------------------------------------------------------

const std::vector<EscapeCase>& EscapeCases() {
    // Offsets picked from the scenes' course: where a scene tests Escape, a press
    // aborts at its next test; in a wait that never looks at the keyboard a press
    // released before the next test is lost, and a later press ends the run there.
    static const std::vector<EscapeCase> cases = {
        // The backdrop's wait for position 1 has no test.
        {{"BackdropScene", 100, Press}, {"BackdropScene", 120, Release}, {"EmblemSpinScene", 348, Press}},
        {{"BackdropScene", 100, Press}},
        {{"BackdropScene", 100, Press}, {"BackdropScene", 110, 28}, {"EmblemSpinScene", 20, Press}},  // Enter after it
        {{"EmblemSpinScene", 148, Press}},
        // A tap whose press and release arrive together still shows its press to the next test.
        {{"EmblemSpinScene", 148, Press}, {"EmblemSpinScene", 148, Release}},
        {{"WhiteOutScene", 8, Press}},
        // The title picture: no test in its fade from white, a test in every poll of its wait.
        {{"TitlePictureScene", 5, Press}, {"TitlePictureScene", 20, Release}, {"TitlePictureScene", 100, Press}},
        {{"TitlePictureScene", 5, Press}},
        // The zoom: a test in each of its 80 frames, none in the wait after them.
        {{"ZoomScene", 40, Press}},
        {{"ZoomScene", 40, Press}, {"ZoomScene", 40, Release}, {"ZoomScene", 40, 28}},
        {{"ZoomScene", 200, Press}, {"ZoomScene", 220, Release}, {"TitleWordsScene", 30, Press}},
        {{"ZoomScene", 200, Press}},
        // The title words: a test after every typed letter, none in the three waits.
        {{"TitleWordsScene", 90, Press}, {"TitleWordsScene", 100, Release}, {"TitleWordsScene", 160, Press}},
        {{"TitleWordsScene", 200, Press}, {"TitleWordsScene", 210, Release}, {"TitleWordsScene", 290, Press}},
        {{"TitleWordsScene", 330, Press}, {"TitleWordsScene", 340, Release}, {"Page 1", 20, Press}},
        // The title reveal has no test.
        {{"TitleRevealScene", 30, Press}, {"TitleRevealScene", 60, Release}, {"Page 1", 20, Press}},
        {{"TitleRevealScene", 30, Press}},
        {{"TitleRevealScene", 30, Press}, {"TitleRevealScene", 30, Release}, {"Page 1", 20, Press}},
        {{"Page 3", 101, Press}},
        {{"Page 3", 101, Press}, {"Page 3", 101, Release}},
        {{"Page 6", 300, Press}},
        // The sun object ends its run on Escape without aborting; the next page aborts.
        {{"SunObjectScene", 166, Press}},
        {{"SunObjectScene", 100, Press}, {"SunObjectScene", 100, Release}, {"Page 7", 40, Press}},
        {{"SunObjectScene", 166, Press}, {"SunObjectScene", 167, Release}, {"Page 7", 40, Press}},
        {{"Page 7", 100, Press}},
        {{"SunObjectScene 2", 338, Press}},
        // The fade to black has no test.
        {{"FadeOutScene", 5, Press}, {"FadeOutScene", 20, Release}, {"Page 8", 30, Press}},
        {{"Page 9", 200, Press}},
        {{"Page 10", 50, Press}},
        // The finale tests after setting the ramp, after the forward run and after the
        // backward run of each 21-frame cycle: a press in a forward run aborts at its
        // end, one in a backward run at the cycle's end, in the first cycle and in the
        // middle; one in the last cycle's backward run only by that cycle's last test
        // (the closing fade after it has none). The tests after the ramp and after the
        // backward run come at one moment (no wait between), so no press tells them apart.
        {{"FinaleScene", 3, Press}},
        {{"FinaleScene", 12, Press}},
        {{"FinaleScene", 1020, Press}},
        {{"FinaleScene", 2030, Press}},
        // The closing fade has no test: the show ends normally.
        {{"ClosingFadeScene", 10, Press}},
    };
    return cases;
}

std::string EscapeKeys(const EscapeCase& keys) {
    std::string text;
    for (const SceneKey& key : keys) {
        if (!text.empty()) text += ", ";
        const std::string event = key.scanCode == Press     ? "press"
                                  : key.scanCode == Release ? "release"
                                                            : "key " + std::to_string(key.scanCode);
        text += key.scene + "+" + std::to_string(key.offset) + " " + event;
    }
    return text;
}

std::string EscapeLine(const EscapeCase& keys) {
    const ShowRecord run = RunRecordedShow({.keys = keys});
    // The route from the scene of the first key to the end, with each scene's length.
    size_t from = run.scenes.size();
    for (size_t i = 0; i < run.scenes.size() && from == run.scenes.size(); ++i)
        if (SceneLabel(run.scenes, i) == keys.front().scene) from = i;
    std::string route;
    if (from == run.scenes.size()) route = "the show ended before " + keys.front().scene;
    for (size_t i = from; i < run.scenes.size(); ++i) {
        const bool last = i + 1 == run.scenes.size();
        const bool normalEnd = run.result.exitStatus == 0 && !run.result.console.empty();
        route += SceneLabel(run.scenes, i) + " " + (last ? (normalEnd ? "normal end at +" : "ends at +") : "") +
                 std::to_string(SceneLength(run, i)) + (last ? "" : " > ");
    }
    std::string files = "no file left";
    if (!run.filesLeft.empty()) {
        files = "left";
        for (const std::string& f : run.filesLeft) files += " " + f;
    }
    return EscapeKeys(keys) + EscapeArrow + route + " | status " + std::to_string(run.result.exitStatus) +
           " | printed " + (run.result.console.empty() ? "nothing" : Quoted(run.result.console)) + " | " + files;
}

// --- files -----------------------------------------------------------------------

const GoldenTable SceneTableFile{
    "scenes.txt",
    "Every scene and credit page of the show with no key pressed: its length in refreshes,\n"
    "then hashes of the screen and the DAC, and the scan-line setting, at refreshes counted\n"
    "from its start (+0 is the first refresh sampled after it began): the first two, the\n"
    "middle one and the last one before the next scene. A scene of length 0 shows its work\n"
    "in the next scene's +0."};
const GoldenTable ClosingTableFile{
    "closing.txt",
    "The finale's ramps (colours 0 and 63, and a hash of colours 0-63) in its first six\n"
    "cycles and its last, then its first cycle refresh by refresh; then each pass of the\n"
    "closing fade: the row its level came from, the volume it set, the brightest DAC\n"
    "component and a hash of the DAC after its upload, and how many passes in a row\n"
    "were alike."};
const GoldenTable EscapeTableFile{
    "escape.txt",
    "Key events at refreshes counted from a scene's start (press and release: Escape's\n"
    "scan codes 1 and 129; key N: another key) => the scenes from the first key's scene\n"
    "on with their lengths, the last one with the refresh the show ended on; the exit\n"
    "status; what was printed; what was left in the directory the show ran in."};

std::vector<TableEntry> ReadTableEntries(const std::string& path) {
    std::ifstream in(path);
    std::vector<TableEntry> entries;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (!line.empty() && line[0] != '#') entries.push_back({number, line});
    return entries;
}

bool WriteTable(const std::string& path, const GoldenTable& table, const std::vector<std::string>& entries) {
    std::ofstream out(path + ".new");
    std::string header = table.header;
    out << "# " << table.file << ", made by running the show; rewrite it with\n#   " << RegenerateCommand << "\n#\n# ";
    for (char c : header) out << (c == '\n' ? std::string("\n# ") : std::string(1, c));
    out << "\n";
    for (const std::string& e : entries) out << e << "\n";
    out.close();
    if (!out) return false;
    std::error_code error;
    std::filesystem::rename(path + ".new", path, error);
    return !error;
}
