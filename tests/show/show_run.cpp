// Whole runs of the show on the headless platform, with their records.
#include "tests/show/show_run.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "state/globals.h"
#include "state/scene_marks.h"
#include "video/display.h"

namespace {

// The record being filled by the observers of the current run.
ShowRecord* Current = nullptr;
// The extra recording of RunRecordedShow: scene keys still to place, the keys
// placed so far, and the player's own operations behind the volume recorder.
const ShowSetup* CurrentSetup = nullptr;
std::vector<ScriptedKey> KeysPlaced;
PlayerOperations* PlayerBehind = nullptr;
PlayerOperations VolumeRecorder{};

// The count is taken before the next query is recorded, so a volume set just ahead of query 12 is
// stored with queriesBefore 12. ClosingTable pairs volumes with fade passes by that equality.
uint16_t RecordVolume(uint8_t volume) {
    Current->volumes.push_back({Current->queries.size(), volume});
    return PlayerBehind->SetMusicVolume(volume);
}

RefreshPrint PrintOf(const Refresh& r) {
    return {HashBytes(r.screen, sizeof r.screen), HashBytes(r.dac, sizeof r.dac), r.maxScanLine};
}

void RecordScene(const char* name) {
    Current->scenes.push_back({name, HeadlessRefreshCount(), HeadlessTimeNs(), Current->queries.size()});
    if (!CurrentSetup) return;
    if (CurrentSetup->fingerprints) {
        // What a refresh sampled now would show: the scene's own first picture is
        // the first refresh that differs from it.
        static Refresh now;
        SampleRefresh(now);
        Current->scenes.back().display = PrintOf(now);
    }
    // Keys counted from this scene's start become keys at absolute refreshes.
    const std::string label = SceneLabel(Current->scenes, Current->scenes.size() - 1);
    bool placed = false;
    for (const SceneKey& key : CurrentSetup->keys) {
        if (key.scene != label) continue;
        ScriptedKey scripted;
        scripted.atRefresh = static_cast<int64_t>(HeadlessRefreshCount() + key.offset);
        scripted.scanCode = key.scanCode;
        KeysPlaced.push_back(scripted);
        placed = true;
    }
    if (placed) HeadlessSetKeyScript(KeysPlaced);
}

void RecordQuery(uint16_t position, uint16_t row) {
    Current->queries.push_back({position, row, HeadlessRefreshCount(), HeadlessTimeNs()});
    if (!CurrentSetup) return;
    // From the first query on, volumes go through the recorder (start-up has just
    // taken the player's table; every later call reads PlayerOps again).
    if (PlayerOps != &VolumeRecorder) {
        // Runs only while another table is installed; saving the recorder's own address here would
        // make RecordVolume call itself without end.
        PlayerBehind = PlayerOps;
        VolumeRecorder = {PlayerBehind->ReadPlayerInfo, RecordVolume};
        PlayerOps = &VolumeRecorder;
    }
    const std::string& scene = Current->scenes.empty() ? std::string() : Current->scenes.back().name;
    if (scene == "FinaleScene" || scene == "ClosingFadeScene") {
        // The query was pushed above, so its own index is the size less one.
        DacAtQuery snapshot{Current->queries.size() - 1, {}};
        std::memcpy(snapshot.dac.data(), DacTable, sizeof DacTable);
        Current->finaleDac.push_back(snapshot);
    }
}

// The observers write through Current into this local record, so they are detached and Current
// cleared before it is returned.
ShowRecord Run(std::vector<ScriptedKey> keys, uint32_t timeOfDay) {
    ShowRecord record;
    Current = &record;
    SceneObserver = RecordScene;
    QueryObserver = RecordQuery;
    HeadlessSetKeyScript(std::move(keys));
    HeadlessSetTimeOfDay(timeOfDay);
    record.result = HeadlessRunShow();
    record.warnings = HeadlessWarnings();
    SceneObserver = nullptr;
    QueryObserver = nullptr;
    Current = nullptr;
    return record;
}

}  // namespace

TempDirectory::TempDirectory() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/quillmoor-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("cannot make a temporary directory");
    path_ = made;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
    // Leaves the directory before deleting it. The working directory belongs to the whole process,
    // so nested objects must end in reverse order.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
}

std::vector<std::string> TempDirectory::Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
}

ShowRecord RunShow(std::vector<ScriptedKey> keys, uint32_t timeOfDay) { return Run(std::move(keys), timeOfDay); }

ShowRecord RunRecordedShow(const ShowSetup& setup) {
    TempDirectory dir;
    HeadlessReset();
    HeadlessSetSoundOutput(setup.soundOutput, setup.soundAheadFrames);
    if (setup.pullingOutput) HeadlessSetPullingOutput(*setup.pullingOutput);
    std::vector<RefreshPrint> prints;
    if (setup.fingerprints) {
        HeadlessSetRefreshObserver([&prints](uint64_t number, const Refresh& r) {
            if (number != prints.size()) throw std::logic_error("a refresh was not recorded");
            prints.push_back(PrintOf(r));
        });
    }
    CurrentSetup = &setup;
    KeysPlaced.clear();
    ShowRecord record = Run({}, setup.timeOfDay);
    CurrentSetup = nullptr;
    record.refreshes = std::move(prints);
    record.filesLeft = dir.Entries();
    record.screenAfter.assign(Screen, Screen + sizeof Screen);
    HeadlessReset();
    return record;
}

const ShowRecord& DefaultShow() {
    static const ShowRecord show = RunRecordedShow({.fingerprints = true});
    return show;
}

std::string SceneLabel(const std::vector<SceneStart>& scenes, size_t index) {
    int earlier = 0;
    // Only earlier scenes count, so a label is final once its scene is recorded: a second
    // "SunObjectScene" finds one before it and becomes "SunObjectScene 2".
    for (size_t i = 0; i < index; ++i) earlier += scenes[i].name == scenes[index].name;
    return earlier == 0 ? scenes[index].name : scenes[index].name + " " + std::to_string(earlier + 1);
}

uint64_t SceneLength(const ShowRecord& show, size_t index) {
    // The last scene runs to the run's total. Scenes starting at 120 and 200 give 80; two starting
    // at the same refresh give 0.
    const uint64_t end = index + 1 < show.scenes.size() ? show.scenes[index + 1].refresh : show.result.refreshes;
    return end - show.scenes[index].refresh;
}

uint64_t HashBytes(const uint8_t* bytes, size_t count) {
    // FNV-1a's prime over 64-bit words, with a final mix so every input bit reaches every output bit.
    constexpr uint64_t Prime = 1099511628211ull;
    // Mixing in the count keeps blocks of zeros of different lengths apart. The golden tables
    // store these hashes, so changing any constant or step means regenerating them.
    uint64_t h = 1469598103934665603ull ^ count;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        // memcpy allows any alignment; the word takes the machine's byte order, and so does the
        // hash.
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * Prime;
        // Multiplication carries changes only upwards, so the shift brings high bits back down
        // before the next word.
        h ^= h >> 31;
    }
    for (; i < count; ++i) h = (h ^ bytes[i]) * Prime;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}
