// A private CUPS scheduler for the printing tests: its own configuration, spool, logs
// and socket in a temporary folder, and a queue "capture" whose device is a file.
// Nothing of the machine's own printing system is used or touched.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// One printed document, decoded from the raster the spooler received.
struct PrintedPage {
  std::string title;
  int32_t width = 0, height = 0;  // the whole sheet in device pixels
  std::vector<uint8_t> rgb;       // 3 bytes a pixel, rows top to bottom
  uint32_t at(int32_t x, int32_t y) const;  // 0xRRGGBB
  // The smallest rectangle holding every pixel that is not white; false for a blank page.
  bool ink_box(int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2) const;
};

struct PrivateCupsd {
  std::string dir;  // the temporary folder
  pid_t pid = -1;

  // Starts the scheduler, adds the queue (75 dpi, A4, margins of 18 points left and
  // right and 36 points top and bottom; page_sized: a 640 x 960 printable area) and,
  // when asked, makes it the default. Points CUPS_SERVER of this process, and so of
  // its children, at it. False on failure.
  bool start(bool make_default = true, bool page_sized = false);
  void stop();
  ~PrivateCupsd() { stop(); }

  // Every job the scheduler has taken, oldest first, with its document decoded. A job
  // still arriving from another process may be there before its document is whole:
  // wait for completed_jobs() first.
  std::vector<PrintedPage> pages() const;
  int completed_jobs() const;
  // The scheduler's own output and error log, for a failure message.
  std::string log() const;
  // The file the queue's device writes: the output of the latest job.
  std::string device_file() const { return dir + "/out/job"; }
};
