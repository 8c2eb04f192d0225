// Standard error pointed at /dev/null and back.
#include "platform/sdl/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

// The duplicate keeps the real standard error open for the destructor to put back; if dup fails,
// both leave descriptor 2 alone.
QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
    if (saved_ < 0) return;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    dup2(null, STDERR_FILENO);
    close(null);
}

QuietStandardError::~QuietStandardError() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}
