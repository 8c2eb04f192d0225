// The key events between the window and the show's keyboard read: each is read
// once, in order; one not read is lost once a later one has stood for two
// refreshes, the refreshes the show lost to being held back not counted; with
// nothing unread the latest reads again; a full queue gives way at its oldest end.
#include <gtest/gtest.h>

#include <vector>

#include "platform/common/key_events.h"

namespace {

constexpr uint64_t Ms = 1000000;

struct Step {
    uint64_t atMs;
    int arrives;  // a scan code arriving then, or -1 for a read
    int reads = -1;
    uint64_t lost = 0;  // the refreshes the show had lost by then
};

TEST(KeyEvents, EachEventIsReadOnceInOrderUntilPassedOver) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"nothing yet", {{0, -1, 0}}},
        {"a tap in one batch", {{10, 1}, {10, 129}, {12, -1, 1}, {13, -1, 129}, {14, -1, 129}}},
        {"a held key", {{10, 1}, {11, -1, 1}, {20, -1, 1}, {30, 1}, {31, -1, 1}, {40, 129}, {41, -1, 129}}},
        // Superseded for less than two refreshes (28.5 ms): still read; for more: lost.
        {"read within two refreshes", {{0, 1}, {10, 129}, {38, -1, 1}, {39, -1, 129}}},
        {"lost after two refreshes", {{0, 1}, {10, 129}, {39, -1, 129}}},
        {"only the events passed over are lost", {{0, 1}, {10, 129}, {30, 28}, {45, -1, 129}, {46, -1, 28}}},
        // A show held back three refreshes (42.9 ms) after the release came: it has
        // stood 7 ms of the show's own time, so the press is still read.
        {"held back after the release", {{0, 1}, {10, 129}, {60, -1, 1, 3}, {61, -1, 129, 3}}},
        {"held back, then two refreshes of its own",
         {{0, 1}, {10, 129}, {40, 28, -1, 1}, {83, -1, 129, 3}, {84, -1, 28, 3}}},
        // Refreshes lost before the release came take nothing off its standing.
        {"lost before the release", {{0, 1, -1, 3}, {10, 129, -1, 3}, {39, -1, 129, 3}}},
    };
    for (const Case& c : cases) {
        KeyEvents events;
        for (const Step& s : c.steps) {
            if (s.arrives >= 0) events.Arrived(static_cast<uint8_t>(s.arrives), s.atMs * Ms, s.lost);
            else EXPECT_EQ(events.Read(s.atMs * Ms, s.lost), s.reads) << c.name << " at " << s.atMs << " ms";
        }
    }
}

TEST(KeyEvents, AFullQueueGivesWayAtItsOldestEnd) {
    KeyEvents events;
    for (uint32_t i = 0; i < KeyEvents::Capacity + 2; ++i) events.Arrived(static_cast<uint8_t>(2 + i), 0, 0);
    for (uint32_t i = 2; i < KeyEvents::Capacity + 2; ++i) EXPECT_EQ(events.Read(0, 0), 2 + i);
    EXPECT_EQ(events.Read(0, 0), KeyEvents::Capacity + 3);
    events.Clear();
    EXPECT_EQ(events.Read(0, 0), 0);
}

}  // namespace
