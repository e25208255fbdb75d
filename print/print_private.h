// Printing internals: the hand-over of pages to the printing thread.
#pragma once

#include "screen/screen.h"

// Snapshots the whole of an image (as it would show) and queues it as a one-page
// document named `title`. Any thread that owns the image at that moment may call it;
// it never waits for the spooler. Fatal when memory runs out.
void prn_queue_image(const ImageSurface *image, const char *title);
