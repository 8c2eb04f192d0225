// The temporary copy of the music module that the player loads at start-up.
//
// WriteModuleFile (assets.h) writes it as "ripperss.uck" in the current directory;
// when it cannot be created or written in full there (a read-only directory, a full
// disk, a name held by a file we may not remove), it goes into a private directory
// instead, made for it with mode 0700 under $XDG_RUNTIME_DIR, else $TMPDIR, else
// /tmp. The show keeps the copy open from its creation to the scrub, so the player
// loads exactly the bytes written (through that descriptor) and the scrub reaches
// the show's own copy whatever has happened to the name or to the file's mode.
#pragma once
#include <cstdint>

// "ripperss.uck": the copy's name in whichever directory holds it.
extern const char* const TempModuleFileName;

// After WriteModuleFile: the name that leads the player to the copy just written,
// or null when no copy could be written anywhere.
const char* TempModuleLoadName();

// After WriteModuleFile: 0 when a copy was written, else the player's error code
// for why the last place tried failed ("Disk full", "Access denied", ...).
uint16_t TempModuleFault();
// ... and one line saying what went wrong in each place tried.
const char* TempModuleFaultDetail();

// Overwrites the show's own copy with 57,000 filler bytes and deletes its name and
// the private directory, if one was made; does nothing when no copy exists. Makes
// only async-signal-safe calls, so the immediate exit on a second signal can use
// it from the handler; of two calls at once, one removes the copy.
void ScrubTempFile();
