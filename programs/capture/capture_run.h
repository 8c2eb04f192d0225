// One capture from checked options to the finished file: the output checked and
// created, the show run once on the virtual clock to learn its length, then run
// again with every needed refresh scaled and encoded and its music cut to the
// same stretch, the file renamed into place.
#pragma once
#include "programs/capture/capture_options.h"

// Catches SIGINT, SIGTERM and SIGHUP so that a capture stops at its next refresh, removes
// its partial file and exits with 128 + the signal's number.
void InstallCaptureInterruptHandlers();

// Runs the capture and reports on standard error. Returns the exit status: 0 when
// written, 1 on failure, 2 when the stretch lies past the end of the show, 130, 143
// or 129 when interrupted.
int RunCapture(const CaptureOptions& options);
