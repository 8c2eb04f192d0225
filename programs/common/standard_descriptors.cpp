// Closed standard descriptors filled in lowest first: open() returns the lowest
// free number, which is then the closed one.
#include "programs/common/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened < 0) opened = open("/", O_RDONLY | O_DIRECTORY);
        if (opened < 0 || opened == fd) continue;
        dup2(opened, fd);  // only when a lower one could not be filled either
        if (opened > 2) close(opened);
    }
}
