// Where the display's picture (320 columns by 400 scan lines) goes in an output of
// any size, for every program that shows or records it: the window and the video
// capture place it alike.
#pragma once

struct PictureArea {
    int x, y, w, h;
};

// The largest 4:3 rectangle centred in an output of width x height (the bars
// around it are black).
PictureArea FitPicture(int width, int height);

// The smallest whole number of times a picture `size` pixels long is repeated to
// reach or exceed `target` pixels, at least 1: the sharp enlargement that comes
// before any smooth scaling step.
int WholeMultiple(int target, int size);
