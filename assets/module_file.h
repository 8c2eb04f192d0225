// The temporary copy of the music module that the player loads at start-up.
#pragma once

// "ripperss.uck" in the current directory.
extern const char* const TempModuleFileName;

// Overwrites the module copy with 57,000 filler bytes and deletes the file; does
// nothing unless the file WriteModuleFile created is still there.
void ScrubTempFile();
