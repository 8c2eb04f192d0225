// asset-convert-fuzz CONVERTER ASSETS_DIR [--inputs N] [--seed N] [--jobs N]
//
// Runs the asset converter on N mutated copies of the committed assets (one file
// of a complete set changed per input) and holds every run to what must hold for
// any input: the converter exits 0 or 1 and is never killed (no abort, no crash,
// no runaway); a rejection is one line naming the changed file, with no output
// left; and a success only when the changed file still passes every check the
// converter makes:
//   - a PNG changed byte-wise is never accepted: every byte is under a chunk CRC
//     (or is the signature, or, when appended, lies after the end of the picture);
//   - a PNG changed in its structure with the CRCs made right again (header
//     fields, image data, chunks removed, repeated or added) is accepted only
//     when the converter then embeds exactly what it embeds from the real assets;
//   - a palette that is accepted is embedded exactly as its entry lines read, and
//     keeps the fixed entries;
//   - a module that is accepted has the module's size and is embedded byte for byte.
// Each input that breaks a rule is kept under fuzz-failures/ in the current
// directory; the status is 1 when there was any.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/fuzz/mutations.h"
#include "tools/asset_rules.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Blocks = std::map<std::string, Bytes>;

// ---- small helpers ---------------------------------------------------------

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


// The blocks of a generated source file: "extern const uint8_t Name[N] = { ... };".
std::optional<Blocks> ParseBlocks(const std::string& text) {
    Blocks blocks;
    const std::string head = "extern const uint8_t ";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at)) {
        at += head.size();
        const size_t bracket = text.find('[', at);
        const size_t open = text.find('{', at);
        const size_t close = text.find('}', at);
        if (bracket == std::string::npos || open == std::string::npos || close == std::string::npos) return {};
        Bytes& block = blocks[text.substr(at, bracket - at)];
        const char* p = text.c_str() + open + 1;
        const char* end = text.c_str() + close;
        while (p < end) {
            char* next = nullptr;
            const long v = std::strtol(p, &next, 10);
            if (next == p) {
                ++p;
                continue;
            }
            if (v < 0 || v > 255) return {};
            block.push_back(static_cast<uint8_t>(v));
            p = next;
        }
        if (std::stoul(text.substr(bracket + 1)) != block.size()) return {};
        at = close;
    }
    return blocks;
}

// ---- the palette as its entry lines read -------------------------------------

// One integer as a stream extraction reads it: leading white space, a sign,
// decimal digits; nothing when there are no digits or the value overflows.
std::optional<long> ReadInteger(const std::string& line, size_t* at) {
    while (*at < line.size() && std::isspace(static_cast<unsigned char>(line[*at]))) ++*at;
    size_t p = *at;
    bool negative = false;
    if (p < line.size() && (line[p] == '+' || line[p] == '-')) negative = line[p++] == '-';
    const size_t digits = p;
    long value = 0;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) {
        value = value * 10 + (line[p++] - '0');
        if (value > 1000000) return {};
    }
    if (p == digits) return {};
    *at = p;
    return negative ? -value : value;
}

// The 768 6-bit components a GIMP palette file describes, or nothing when it is
// not one: a first line "GIMP Palette", then entry lines of three numbers each
// the 8-bit form of a 6-bit value (blank lines, comments, "Name:" and
// "Columns:" lines aside), exactly 256 of them.
std::optional<Bytes> PaletteOf(const Bytes& file) {
    std::vector<std::string> lines(1);
    for (uint8_t c : file) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(static_cast<char>(c));
    }
    if (!file.empty() && file.back() == '\n') lines.pop_back();
    if (lines.empty() || lines[0].rfind("GIMP Palette", 0) != 0) return {};
    Bytes palette;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0)
            continue;
        size_t at = 0;
        for (int k = 0; k < 3; ++k) {
            const std::optional<long> v = ReadInteger(line, &at);
            if (!v) return {};
            int six = -1;
            for (int c = 0; c < 64; ++c)
                if (DacTo8Bit(static_cast<uint8_t>(c)) == *v) six = c;
            if (six < 0) return {};
            palette.push_back(static_cast<uint8_t>(six));
        }
    }
    if (palette.size() != 768) return {};
    return palette;
}

bool KeepsFixedEntries(const Bytes& palette, std::span<const FixedEntry> fixed) {
    for (const FixedEntry& entry : fixed)
        for (int i = entry.first; i <= entry.last; ++i) {
            const size_t at = 3 * static_cast<size_t>(i);
            if (palette[at] != entry.r || palette[at + 1] != entry.g || palette[at + 2] != entry.b) return false;
        }
    return true;
}

// ---- kinds of input ----------------------------------------------------------

enum class Kind { PngBytes, PngStructure, Palette, Module };
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::PngBytes: return "PNG bytes";
        case Kind::PngStructure: return "PNG structure";
        case Kind::Palette: return "palette";
        case Kind::Module: return "module";
    }
    return "?";
}

// ---- one input ---------------------------------------------------------------

struct Input {
    int number = 0;
    Kind kind = Kind::PngBytes;
    std::string file;
    Bytes bytes;
};

Input MakeInput(int number, uint64_t seed, const std::map<std::string, Bytes>& assets) {
    Random r{seed * 1000003u + static_cast<uint64_t>(number)};
    std::vector<std::string> pngs, palettes;
    for (const auto& [name, bytes] : assets) {
        if (name.ends_with(".png")) pngs.push_back(name);
        if (name.ends_with(".gpl")) palettes.push_back(name);
    }
    Input input;
    input.number = number;
    const size_t roll = r.Below(100);
    input.kind = roll < 35 ? Kind::PngBytes : roll < 65 ? Kind::PngStructure : roll < 90 ? Kind::Palette : Kind::Module;
    if (input.kind == Kind::Module) input.file = "quillmoor.s3m";
    else if (input.kind == Kind::Palette) input.file = palettes[r.Below(palettes.size())];
    else input.file = pngs[r.Below(pngs.size())];
    const Bytes& original = assets.at(input.file);
    for (int attempt = 0; attempt < 100 && (input.bytes.empty() || input.bytes == original); ++attempt) {
        input.bytes = original;
        switch (input.kind) {
            case Kind::PngBytes: MutateBytes(input.bytes, r); break;
            case Kind::PngStructure: MutatePngStructure(input.bytes, r); break;
            case Kind::Palette: r.Below(3) ? MutatePalette(input.bytes, r) : MutateBytes(input.bytes, r); break;
            case Kind::Module: MutateBytes(input.bytes, r); break;
        }
        if (input.bytes.empty() && !original.empty()) break;  // an empty file is a change too
    }
    return input;
}

// Why the run on `input` broke a rule, or "" when it kept them all.
std::string Judge(const Input& input, int status, const std::string& stderrText, const fs::path& output,
                  const fs::path& inputPath, const Blocks& baseline) {
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + strsignal(WTERMSIG(status));
    if (!WIFEXITED(status)) return "did not exit";
    const int code = WEXITSTATUS(status);
    if (code == 1) {
        if (stderrText.rfind("asset-convert: ", 0) != 0 || stderrText.find('\n') != stderrText.size() - 1)
            return "rejected without one line of message: " + stderrText;
        if (stderrText.find(inputPath.string()) == std::string::npos)
            return "the message does not name the changed file: " + stderrText;
        if (fs::exists(output)) return "rejected but left its output behind";
        return "";
    }
    if (code != 0) return "exited with status " + std::to_string(code) + ": " + stderrText;
    std::ifstream in(output);
    const std::optional<Blocks> blocks =
        ParseBlocks(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (!blocks || blocks->size() != baseline.size()) return "accepted, but its output does not parse";

    // The block made from the changed file (for a palette or the module) and
    // what it must hold; every other block stays as the real assets give it.
    std::string changedBlock;
    Bytes expected;
    switch (input.kind) {
        case Kind::PngBytes: return "accepted a PNG whose bytes were changed";
        case Kind::PngStructure: break;
        case Kind::Palette: {
            const std::optional<Bytes> palette = PaletteOf(input.bytes);
            if (!palette) return "accepted a file that is not a 256-entry palette of 6-bit values";
            const bool picture = input.file == "picture.gpl";
            if (!KeepsFixedEntries(*palette, picture ? std::span<const FixedEntry>(kPicturePaletteFixed)
                                                     : std::span<const FixedEntry>(kSunPaletteFixed)))
                return "accepted a palette that breaks a fixed entry";
            changedBlock = picture ? "PicturePaletteInitial" : "SunPalette";
            expected = *palette;
            break;
        }
        case Kind::Module:
            if (input.bytes.size() != 54575) return "accepted a module of " + std::to_string(input.bytes.size()) + " bytes";
            changedBlock = "ModuleBlock";
            expected = input.bytes;
            break;
    }
    for (const auto& [name, bytes] : baseline) {
        const auto made = blocks->find(name);
        if (made == blocks->end()) return "accepted, but block " + name + " is missing";
        if (made->second != (name == changedBlock ? expected : bytes))
            return "accepted, but block " + name + " is not what the file says";
    }
    return "";
}

// ---- running the converter -----------------------------------------------------

// Starts the converter on `dir` with its standard error into `stderrPath`.
pid_t StartConverter(const std::string& converter, const fs::path& dir, const fs::path& output,
                     const fs::path& stderrPath) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0) _exit(125);
    dup2(null, 1);
    dup2(err, 2);
    const rlimit cpu = {20, 20};  // a runaway conversion is killed, and reported as such
    setrlimit(RLIMIT_CPU, &cpu);
    execl(converter.c_str(), converter.c_str(), dir.c_str(), output.c_str(), static_cast<char*>(nullptr));
    _exit(126);
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

struct Slot {
    fs::path dir;
    pid_t pid = -1;
    Input input;
};

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: asset-convert-fuzz CONVERTER ASSETS_DIR [--inputs N] [--seed N] [--jobs N]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Usage();
    const std::string converter = fs::absolute(argv[1]).string();
    const fs::path assetsDir = argv[2];
    int inputs = 3000, jobs = 4;
    uint64_t seed = 1995;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        const char* value = argv[++i];
        if (arg == "--inputs") inputs = std::atoi(value);
        else if (arg == "--seed") seed = std::strtoull(value, nullptr, 10);
        else if (arg == "--jobs") jobs = std::max(1, std::atoi(value));
        else Usage();
    }

    std::map<std::string, Bytes> assets;
    for (const auto& entry : fs::directory_iterator(assetsDir)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".gpl" || ext == ".s3m") assets[entry.path().filename().string()] = ReadBytes(entry.path());
    }
    if (!assets.count("quillmoor.s3m") || !assets.count("picture.gpl") || !assets.count("sun.gpl")) {
        std::fprintf(stderr, "asset-convert-fuzz: %s does not hold the show's assets\n", assetsDir.c_str());
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "quillmoor-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("asset-convert-fuzz: mkdtemp");
        return 2;
    }
    const fs::path scratch = pattern;
    std::vector<Slot> slots(static_cast<size_t>(jobs));
    for (size_t k = 0; k < slots.size(); ++k) {
        slots[k].dir = scratch / ("slot-" + std::to_string(k));
        fs::create_directory(slots[k].dir);
        for (const auto& [name, bytes] : assets) WriteBytes(slots[k].dir / name, bytes);
    }

    // What the real assets give, for comparison.
    const int baseStatus = WaitFor(StartConverter(converter, slots[0].dir, scratch / "baseline.cpp", scratch / "baseline.err"));
    std::ifstream baseIn(scratch / "baseline.cpp");
    const std::optional<Blocks> baseline =
        ParseBlocks(std::string((std::istreambuf_iterator<char>(baseIn)), std::istreambuf_iterator<char>()));
    if (!WIFEXITED(baseStatus) || WEXITSTATUS(baseStatus) != 0 || !baseline || baseline->size() != 9) {
        std::fprintf(stderr, "asset-convert-fuzz: the converter does not accept the real assets\n");
        fs::remove_all(scratch);
        return 1;
    }

    std::map<Kind, int> accepted, rejected;
    int faults = 0, next = 0, running = 0;
    while (next < inputs || running > 0) {
        for (Slot& slot : slots) {
            if (slot.pid >= 0 || next >= inputs) continue;
            slot.input = MakeInput(next++, seed, assets);
            WriteBytes(slot.dir / slot.input.file, slot.input.bytes);
            slot.pid = StartConverter(converter, slot.dir, slot.dir / "out.cpp", slot.dir / "stderr.txt");
            ++running;
        }
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            std::perror("asset-convert-fuzz: waitpid");
            return 2;
        }
        for (Slot& slot : slots) {
            if (slot.pid != done) continue;
            slot.pid = -1;
            --running;
            std::ifstream err(slot.dir / "stderr.txt");
            const std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
            const std::string fault = Judge(slot.input, status, message, slot.dir / "out.cpp",
                                            slot.dir / slot.input.file, *baseline);
            (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? accepted : rejected)[slot.input.kind]++;
            if (!fault.empty()) {
                ++faults;
                const fs::path kept = fs::path("fuzz-failures") /
                                      (std::to_string(slot.input.number) + "-" + slot.input.file);
                fs::create_directories(kept.parent_path());
                WriteBytes(kept, slot.input.bytes);
                std::fprintf(stderr, "input %d (%s, %s, kept as %s): %s\n", slot.input.number,
                             KindName(slot.input.kind), slot.input.file.c_str(), kept.c_str(), fault.c_str());
            }
            fs::remove(slot.dir / "out.cpp");
            WriteBytes(slot.dir / slot.input.file, assets.at(slot.input.file));
        }
    }
    fs::remove_all(scratch);

    std::printf("asset-convert-fuzz: %d inputs from seed %llu, %d breaking a rule\n", inputs,
                static_cast<unsigned long long>(seed), faults);
    for (Kind kind : {Kind::PngBytes, Kind::PngStructure, Kind::Palette, Kind::Module})
        std::printf("  %-13s %5d rejected, %5d accepted as still valid\n", KindName(kind), rejected[kind],
                    accepted[kind]);
    return faults ? 1 : 0;
}
