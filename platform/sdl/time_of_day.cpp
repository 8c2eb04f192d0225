// Time of day from the wall clock, for the slogan draw.
#include "platform/time_of_day.h"

#include <ctime>

uint32_t PlatformTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint32_t>(now.tv_sec) * 100u + static_cast<uint32_t>(now.tv_nsec / 10000000);
}
