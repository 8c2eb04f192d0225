// Ending the process. The show calls PlatformExit at the very end of every path it
// controls; back ends also end the show on a closed window or a signal, by calling
// QuitShow (show/startup.h) on the show's thread from inside one of their waits.
#pragma once

[[noreturn]] void PlatformExit(int status);

// One clear line on standard error about something outside the show (no sound
// device, no display). Headless: captured.
void PlatformWarn(const char* message);
