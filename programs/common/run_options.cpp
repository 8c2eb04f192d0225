// --key and --seed, read strictly with the command line's number reader.
#include "programs/common/run_options.h"

// Splits at the first colon and reads both halves into locals, so `key` is written only when both
// are good: "300:1" gives refresh 300, scan code 1, while "300:256" is refused, which keeps the
// cast to uint8_t lossless.
bool ReadScriptedKey(std::string_view text, ScriptedKey* key) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    uint32_t refresh = 0, code = 0;
    if (!ReadNumber(text.substr(0, colon), 0, LargestRefreshNumber, &refresh) ||
        !ReadNumber(text.substr(colon + 1), 0, 255, &code))
        return false;
    key->atRefresh = refresh;
    key->atTimeNs = -1;
    key->scanCode = static_cast<uint8_t>(code);
    return true;
}

// The handler keeps the pointer itself, so `keys` must outlive the returned option.
CommandLineOption KeyScriptOption(std::vector<ScriptedKey>* keys) {
    return {"key", "REFRESH:SCANCODE",
            [keys](const char* value) {
                ScriptedKey key;
                if (!ReadScriptedKey(value, &key)) return false;
                keys->push_back(key);
                return true;
            },
            "REFRESH:SCANCODE, scan code 0 to 255"};
}

// ReadNumber writes straight through the captured pointer, so `seed` must outlive the option too.
CommandLineOption TimeOfDayOption(uint32_t* seed) {
    return {"seed", "N", [seed](const char* value) { return ReadNumber(value, 0, UINT32_MAX, seed); },
            "0 to 4294967295"};
}
