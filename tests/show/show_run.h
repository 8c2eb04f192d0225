// Runs the real show on the headless platform and records what it did: the
// scenes and music queries, and on request a fingerprint of every refresh, the
// music volumes it set and the DAC at each query of its last two scenes. Shared
// by the unit tests and the golden-table tool (no test framework here).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// One sampled refresh, as hashes of what the display showed.
struct RefreshPrint {
    uint64_t screen;  // the 64,000 visible bytes
    uint64_t dac;     // the 768 components
    uint8_t maxScanLine;
    bool operator==(const RefreshPrint&) const = default;
};

struct SceneStart {
    std::string name;
    uint64_t refresh;   // refreshes sampled before the scene began
    uint64_t timeNs;
    size_t firstQuery;  // index into ShowRecord::queries of the scene's first query
    RefreshPrint display{};  // the display as the scene began (when fingerprinted)
};

struct Query {
    uint16_t position, row;
    uint64_t refresh;
    uint64_t timeNs;
};

// A volume the show set, and how many queries it had made by then.
struct VolumeSet {
    size_t queriesBefore;
    uint8_t volume;
};

// The DAC model right after query `query` (only in the finale and the closing fade).
struct DacAtQuery {
    size_t query;
    std::array<uint8_t, 768> dac;
};

struct ShowRecord {
    HeadlessRunResult result;
    std::vector<SceneStart> scenes;
    std::vector<Query> queries;
    std::string warnings;
    // Filled by RunRecordedShow only.
    std::vector<RefreshPrint> refreshes;     // refresh n at index n (when fingerprinted)
    std::vector<VolumeSet> volumes;
    std::vector<DacAtQuery> finaleDac;
    std::vector<std::string> filesLeft;      // what the run left in its directory
    std::vector<uint8_t> screenAfter;        // all 65,536 bytes of Screen at the end
};

// A fresh directory to run in, removed afterwards; the previous directory is restored.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> Entries() const;

private:
    std::filesystem::path path_, previous_;
};

// Runs the show once in the current directory with the keys given (scene and
// query observers set before are replaced; the platform's other settings kept).
ShowRecord RunShow(std::vector<ScriptedKey> keys = {}, uint32_t timeOfDay = 0);

// A key event at a refresh counted from the start of a scene: the first refresh
// sampled after the scene began is offset 0. `scene` is a SceneLabel.
struct SceneKey {
    std::string scene;
    uint64_t offset;
    uint8_t scanCode;
};

struct ShowSetup {
    std::vector<SceneKey> keys{};
    uint32_t timeOfDay = 7;
    bool fingerprints = false;  // hash every refresh
    // The headless sound output (see HeadlessSetSoundOutput).
    bool soundOutput = true;
    uint32_t soundAheadFrames = 0;
    // When set, a pulling output instead (see HeadlessSetPullingOutput).
    std::optional<HeadlessPullingOutput> pullingOutput{};
};

// Runs the show in a fresh directory on a freshly reset platform, recording
// everything ShowRecord holds; the platform is reset again afterwards.
ShowRecord RunRecordedShow(const ShowSetup& setup);

// The show with no key pressed, fingerprinted: run once per process, on first use.
const ShowRecord& DefaultShow();

// The name of scene `index` of a run, numbered when the name recurs: "Page 3",
// "SunObjectScene", "SunObjectScene 2".
std::string SceneLabel(const std::vector<SceneStart>& scenes, size_t index);

// Refreshes from the start of scene `index` to the start of the next one (or the end).
uint64_t SceneLength(const ShowRecord& show, size_t index);

// A 64-bit hash of a block of bytes (8 bytes at a time, the tail byte by byte).
uint64_t HashBytes(const uint8_t* bytes, size_t count);
