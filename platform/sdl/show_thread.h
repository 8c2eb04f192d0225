// The show's own thread: ShowMain runs there until PlatformExit ends it.
#pragma once

// Thrown by PlatformExit to leave the show for good; caught at the thread's entry.
struct ShowThreadEnd {};

// The thread's entry: runs ShowMain until PlatformExit.
void RunShowThread();
