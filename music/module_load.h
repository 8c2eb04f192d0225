// Reading the module file the show hands to StartModuleFile, as every player does.
#pragma once
#include <vector>

// The whole file into `bytes`. An unreadable file, or one that is not a Scream
// Tracker 3 module (told from its header within the first 1,084 bytes), takes the
// player's error end with the matching message.
void LoadModuleFileOrFail(const char* fileName, std::vector<char>* bytes);
