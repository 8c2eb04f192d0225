// Three refresh slots between the show's thread, which samples the display model
// once per refresh, and the window thread, which presents the newest one at the
// monitor's own vsync. The newest completed refresh wins; older ones are dropped.
#pragma once
#include "video/display.h"

// Show's thread: the slot to sample the next refresh into (owned by that thread).
Refresh& RefreshSlotToFill();
// Show's thread: the filled slot becomes the newest refresh.
void PublishFilledRefresh();
// Window thread: the newest refresh, if one completed since the last call, else null.
// The slot stays the window thread's until its next call.
const Refresh* TakeNewestRefresh();
