#pragma once

namespace dat {

// The size of a small picture of width x height within side x side: a whole factor when it
// grows (pixels stay square and sharp), the nearest pixel when it shrinks; 0 x 0 for a
// picture without pixels.
struct ThumbnailSize {
    int width = 0;
    int height = 0;
};
ThumbnailSize FitWithin(int width, int height, int side);

// The 0-based cell of a picture whole cells long that the 0-based pixel at of a thumbnail
// fitted pixels long shows: the one its centre falls on.
int ThumbnailSourceCell(int at, int fitted, int whole);

} // namespace dat
