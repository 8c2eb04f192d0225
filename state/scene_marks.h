// Scene boundaries and music queries for tests and tools: the timeline names
// each scene as it starts. Nothing is done with them unless an observer is set.
#pragma once
#include <cstdint>

using SceneObserverFn = void (*)(const char* sceneName);
extern SceneObserverFn SceneObserver;

inline void MarkScene(const char* sceneName) {
    if (SceneObserver) SceneObserver(sceneName);
}

// Every query the scenes make, with the position and row it answered.
using QueryObserverFn = void (*)(uint16_t position, uint16_t row);
extern QueryObserverFn QueryObserver;
