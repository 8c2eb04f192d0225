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

#include "tests/fuzz/png_chunks.h"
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

// splitmix64: a generator of our own, so a seed gives the same inputs everywhere.
struct Random {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
    size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
    uint8_t Byte() { return static_cast<uint8_t>(Next()); }
    uint8_t OtherByte(uint8_t not_) { return static_cast<uint8_t>(not_ ^ (1 + Below(255))); }
};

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
                if (EightBitOf(c) == *v) six = c;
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

// ---- mutations -------------------------------------------------------------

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

// Changes of the bytes themselves, for any file.
void MutateBytes(Bytes& b, Random& r) {
    const size_t how = r.Below(7);
    switch (how) {
        case 0:  // a few bytes changed
            for (size_t n = r.Between(1, 4); n > 0 && !b.empty(); --n) {
                const size_t at = r.Below(b.size());
                b[at] = r.OtherByte(b[at]);
            }
            break;
        case 1:    // bytes inserted
        case 2: {  // bytes appended
            const size_t at = how == 1 ? r.Below(b.size() + 1) : b.size();
            Bytes extra(r.Between(1, 16));
            for (uint8_t& x : extra) x = r.Byte();
            b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
            break;
        }
        case 3: {  // bytes deleted
            if (b.empty()) break;
            const size_t at = r.Below(b.size());
            const size_t n = std::min(r.Between(1, 16), b.size() - at);
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
            break;
        }
        case 4:  // cut short
            b.resize(r.Below(b.size()));
            break;
        case 5: {  // a span repeated elsewhere
            if (b.empty()) break;
            const size_t from = r.Below(b.size());
            const Bytes span(b.begin() + static_cast<long>(from),
                             b.begin() + static_cast<long>(std::min(b.size(), from + r.Between(1, 64))));
            b.insert(b.begin() + static_cast<long>(r.Below(b.size() + 1)), span.begin(), span.end());
            break;
        }
        default: {  // a span zeroed
            if (b.empty()) break;
            const size_t at = r.Below(b.size());
            const size_t n = std::min(r.Between(1, 32), b.size() - at);
            std::fill(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n), uint8_t{0});
            break;
        }
    }
}

// Changes a valid PNG writer could have made, with every CRC right.
void MutatePngStructure(Bytes& b, Random& r) {
    const std::vector<PngChunk> chunks = PngChunks(b);
    const PngChunk* header = FindChunk(chunks, "IHDR");
    const PngChunk* data = FindChunk(chunks, "IDAT");
    if (!header || !data || header->length != 13) return;
    const size_t h = header->dataOffset();
    switch (r.Below(6)) {
        case 0: {  // width, height or both
            static const uint32_t sizes[] = {0, 1, 2, 127, 129, 199, 201, 319, 321, 65535, 65536,
                                             1000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
            const size_t which = r.Below(3);
            for (size_t field = h; field < h + 8; field += 4) {
                if (which < 2 && field != h + 4 * which) continue;
                uint32_t size = sizes[r.Below(std::size(sizes))];
                if (r.Below(4) == 0) size = GetBe32(b, field) + static_cast<uint32_t>(r.Between(1, 3));
                PutBe32(b, field, size);
            }
            FixChunkCrc(b, *header);
            break;
        }
        case 1: {  // bit depth, colour type, compression, filter or interlace method
            static const uint8_t values[] = {0, 1, 2, 3, 4, 6, 8, 16, 255};
            const size_t field = h + 8 + r.Below(5);
            b[field] = r.Below(3) == 0 ? r.Byte() : values[r.Below(std::size(values))];
            FixChunkCrc(b, *header);
            break;
        }
        case 2:  // image data changed
            for (size_t n = r.Between(1, 4); n > 0; --n) {
                const size_t at = data->dataOffset() + r.Below(data->length);
                b[at] = r.OtherByte(b[at]);
            }
            FixChunkCrc(b, *data);
            break;
        case 3: {  // a chunk removed
            const PngChunk& c = chunks[r.Below(chunks.size())];
            b.erase(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.end()));
            break;
        }
        case 4: {  // a chunk repeated
            const PngChunk& c = chunks[r.Below(chunks.size())];
            const Bytes copy(b.begin() + static_cast<long>(c.offset), b.begin() + static_cast<long>(c.end()));
            const size_t at = chunks[r.Below(chunks.size())].offset;
            b.insert(b.begin() + static_cast<long>(at), copy.begin(), copy.end());
            break;
        }
        default: {  // a chunk added: text, an unknown ancillary or critical one, or the data split in two
            Bytes added;
            size_t at = chunks[1 + r.Below(chunks.size() - 1)].offset;
            switch (r.Below(4)) {
                case 0: added = MakeChunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}); break;
                case 1: added = MakeChunk("quIl", {1, 2, 3}); break;
                case 2: added = MakeChunk("QUIL", {1, 2, 3}); break;
                default: {
                    const size_t split = r.Below(data->length + 1);
                    const auto first = b.begin() + static_cast<long>(data->dataOffset());
                    const Bytes front(first, first + static_cast<long>(split));
                    const Bytes back(first + static_cast<long>(split), first + static_cast<long>(data->length));
                    added = MakeChunk("IDAT", front);
                    const Bytes rest = MakeChunk("IDAT", back);
                    added.insert(added.end(), rest.begin(), rest.end());
                    b.erase(b.begin() + static_cast<long>(data->offset), b.begin() + static_cast<long>(data->end()));
                    at = data->offset;
                    break;
                }
            }
            b.insert(b.begin() + static_cast<long>(at), added.begin(), added.end());
            break;
        }
    }
}

// Changes of a palette's text that often leave a palette: digits, numbers, lines.
void MutatePalette(Bytes& b, Random& r) {
    std::vector<size_t> digits, lineStarts = {0};
    for (size_t i = 0; i < b.size(); ++i) {
        if (std::isdigit(b[i])) digits.push_back(i);
        if (b[i] == '\n' && i + 1 < b.size()) lineStarts.push_back(i + 1);
    }
    auto lineEnd = [&](size_t start) {
        size_t end = start;
        while (end < b.size() && b[end] != '\n') ++end;
        return std::min(end + 1, b.size());
    };
    switch (r.Below(5)) {
        case 0:  // a digit changed
            if (!digits.empty()) {
                const size_t at = digits[r.Below(digits.size())];
                b[at] = static_cast<uint8_t>('0' + (b[at] - '0' + r.Between(1, 9)) % 10);
            }
            break;
        case 1: {  // a number replaced by another form of a 6-bit value, or by any value
            if (digits.empty()) break;
            size_t start = digits[r.Below(digits.size())], end = start;
            while (start > 0 && std::isdigit(b[start - 1])) --start;
            while (end < b.size() && std::isdigit(b[end])) ++end;
            const long value = r.Below(2) ? EightBitOf(static_cast<int>(r.Below(64)))
                                          : static_cast<long>(r.Below(300)) - 20;
            const std::string text = std::to_string(value);
            b.erase(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            b.insert(b.begin() + static_cast<long>(start), text.begin(), text.end());
            break;
        }
        case 2: {  // a line removed or repeated
            const size_t start = lineStarts[r.Below(lineStarts.size())];
            const size_t end = lineEnd(start);
            const Bytes line(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            if (r.Below(2)) b.erase(b.begin() + static_cast<long>(start), b.begin() + static_cast<long>(end));
            else b.insert(b.begin() + static_cast<long>(lineStarts[r.Below(lineStarts.size())]), line.begin(),
                          line.end());
            break;
        }
        case 3: {  // a line added
            static const char* lines[] = {"\n", "# a comment\n", "Name: other\n", "Columns: 8\n", "0 0 0\n",
                                          "255 255 255\n", "  4\t8 12 extra\n", "1 2\n", "-0 +4 8\n"};
            const std::string line = lines[r.Below(std::size(lines))];
            b.insert(b.begin() + static_cast<long>(lineStarts[r.Below(lineStarts.size())]), line.begin(),
                     line.end());
            break;
        }
        default: {  // a character typed somewhere
            static const char typed[] = "0123456789 \t\r\n#-+xN:";
            const size_t at = r.Below(b.size() + 1);
            const uint8_t c = static_cast<uint8_t>(typed[r.Below(sizeof typed - 1)]);
            if (r.Below(2) && at < b.size()) b[at] = c;
            else b.insert(b.begin() + static_cast<long>(at), c);
            break;
        }
    }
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
