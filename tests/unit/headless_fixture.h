// Runs the real show on the headless platform inside a fresh temporary working
// directory, recording the scenes and music queries it made.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "show/scene_marks.h"

struct SceneStart {
    std::string name;
    uint64_t refresh;
    uint64_t timeNs;
    size_t firstQuery;  // index into ShowRecord::queries of the scene's first query
};

struct Query {
    uint16_t position, row;
    uint64_t refresh;
    uint64_t timeNs;
};

struct ShowRecord {
    HeadlessRunResult result;
    std::vector<SceneStart> scenes;
    std::vector<Query> queries;
    std::string warnings;
};

// The record being filled by the observers of the current run.
inline ShowRecord* CurrentRecord = nullptr;

inline void RecordScene(const char* name) {
    CurrentRecord->scenes.push_back({name, HeadlessRefreshCount(), HeadlessTimeNs(), CurrentRecord->queries.size()});
}
inline void RecordQuery(uint16_t position, uint16_t row) {
    CurrentRecord->queries.push_back({position, row, HeadlessRefreshCount(), HeadlessTimeNs()});
}

// A fresh directory to run in, removed afterwards; the previous directory is restored.
class TempDirectory {
public:
    TempDirectory() {
        char pattern[] = "/tmp/quillmoor-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) throw std::runtime_error("cannot make a temporary directory");
        path_ = made;
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDirectory() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    const std::filesystem::path& path() const { return path_; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_, previous_;
};

// Runs the show once with the keys given (observers set before are replaced).
inline ShowRecord RunShow(std::vector<ScriptedKey> keys = {}, uint32_t timeOfDay = 0) {
    ShowRecord record;
    CurrentRecord = &record;
    SceneObserver = RecordScene;
    QueryObserver = RecordQuery;
    HeadlessSetKeyScript(std::move(keys));
    HeadlessSetTimeOfDay(timeOfDay);
    record.result = HeadlessRunShow();
    record.warnings = HeadlessWarnings();
    SceneObserver = nullptr;
    QueryObserver = nullptr;
    CurrentRecord = nullptr;
    return record;
}
