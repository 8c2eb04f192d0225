// The options of the programs that run the show on the headless platform
// (quillmoor-headless, quillmoor-capture) that set up the run itself: the key
// script and the time of day, and the refresh numbers they take.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "programs/common/command_line.h"
#include "platform/headless/headless.h"

// The largest refresh number the programs take: about 165 days of show, far past
// its end, and small enough for any count of refreshes to stay exact.
constexpr uint32_t LargestRefreshNumber = 1000000000;

// "REFRESH:SCANCODE": the key event when refresh REFRESH (0 to LargestRefreshNumber)
// is sampled, scan code 0 to 255. False, with `key` untouched, for anything else.
bool ReadScriptedKey(std::string_view text, ScriptedKey* key);

// --key REFRESH:SCANCODE, repeatable: each key event is added to `keys`.
CommandLineOption KeyScriptOption(std::vector<ScriptedKey>* keys);
// --seed N, 0 to 4294967295: the time of day the closing slogan is drawn from.
CommandLineOption TimeOfDayOption(uint32_t* seed);
