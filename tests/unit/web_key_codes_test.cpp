// The page's keys as PC scan codes: DOM codes name physical keys, so letters follow
// the PC's rows, keypad and cursor keys share codes as on the PC, and keys the show
// must not see (F11, the full-screen toggle; keys the PC lacks) have none. The
// viewer's control keys, some only while paused.
#include <gtest/gtest.h>

#include "platform/web/key_codes.h"

namespace {

struct KeyCase {
    const char* code;
    uint8_t scanCode;
};

TEST(WebKeyCodes, DomCodesGiveThePcScanCodes) {
    const KeyCase cases[] = {
        {"Escape", 0x01}, {"Digit1", 0x02}, {"Digit0", 0x0B}, {"KeyQ", 0x10}, {"KeyA", 0x1E}, {"KeyZ", 0x2C},
        {"KeyM", 0x32}, {"Enter", 0x1C}, {"NumpadEnter", 0x1C}, {"Space", 0x39}, {"F1", 0x3B}, {"F10", 0x44},
        {"F12", 0x58}, {"ArrowUp", 0x48}, {"Numpad8", 0x48}, {"ArrowLeft", 0x4B}, {"Delete", 0x53},
        {"ShiftRight", 0x36}, {"AltRight", 0x38}, {"IntlBackslash", 0x56},
    };
    for (const KeyCase& key : cases) EXPECT_EQ(PcScanCodeForDomCode(key.code), key.scanCode) << key.code;
}

TEST(WebKeyCodes, KeysTheShowMustNotSeeHaveNoCode) {
    for (const char* code : {"F11", "MetaLeft", "ContextMenu", "escape", "", "KeyAA"})
        EXPECT_EQ(PcScanCodeForDomCode(code), 0) << code;
    EXPECT_EQ(PcScanCodeForDomCode(nullptr), 0);
}

TEST(WebKeyCodes, ViewerControlKeysAndWhenTheyAreControls) {
    struct ControlCase {
        const char* code;
        std::optional<ViewerControl> playing, paused;
    };
    const ControlCase cases[] = {
        {"Space", ViewerControl::PauseResume, ViewerControl::PauseResume},
        {"ArrowRight", ViewerControl::Forward, ViewerControl::Forward},
        {"ArrowLeft", ViewerControl::Back, ViewerControl::Back},
        {"PageDown", ViewerControl::NextScene, ViewerControl::NextScene},
        {"PageUp", ViewerControl::SceneStart, ViewerControl::SceneStart},
        {"Home", ViewerControl::Home, ViewerControl::Home},
        {"Period", std::nullopt, ViewerControl::StepForward},  // playing, the show's key
        {"Comma", std::nullopt, ViewerControl::StepBack},
        {"Escape", std::nullopt, ViewerControl::Escape},      // playing, the show's own Escape
        {"KeyA", std::nullopt, std::nullopt},
        {"NumpadDecimal", std::nullopt, std::nullopt},
        {"space", std::nullopt, std::nullopt},
    };
    for (const ControlCase& key : cases) {
        EXPECT_EQ(ViewerControlForDomCode(key.code, false), key.playing) << key.code;
        EXPECT_EQ(ViewerControlForDomCode(key.code, true), key.paused) << key.code << " paused";
    }
    EXPECT_EQ(ViewerControlForDomCode(nullptr, true), std::nullopt);
}

}  // namespace
