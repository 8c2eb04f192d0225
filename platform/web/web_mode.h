// The page runs the show in one of two ways, chosen before it starts: in real time
// (the page's clock, sound from the audio worklet, keys from the viewer), or in the
// test mode (the virtual clock of the headless platform, libopenmpt rendering on
// demand, no keys, the hash of every refresh handed to the page).
#pragma once
#include <cstdint>

bool WebTestMode();
// Test mode: sets the mode and the time of day the slogan is drawn from.
void WebStartTestMode(uint32_t timeOfDay);
uint32_t WebTestTimeOfDay();

// Test mode: moves the virtual clock to `ns`, hashing every refresh on the way and
// letting the page run now and then (the virtual time does not move meanwhile).
void WebTestAdvanceTo(uint64_t ns);
