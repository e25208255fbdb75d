// Printing: LPRINT's printer page, and screen pages and images printed on the default
// printer, each as a one-page document scaled to the printable area.
#pragma once

#include <atomic>
#include <cstdint>

struct RtString;

// LPRINT goes through the PRINT engine onto the printer page, a 640 x 960 mode-13
// image of 80 x 60 cells, made by the first LPRINT. A line end past row 60 and a form
// feed print the page; so do ten seconds without LPRINT (housekeeping thread) and the
// program's end. The texts are only read.
void prn_lprint(RtString *text, int32_t line_end);
void prn_lprint_fit(RtString *text);  // pre-wrap of an item that does not fit the line
void prn_lprint_zone();               // LPRINT comma
RtString *prn_tab(int32_t column);    // TAB and SPC of an LPRINT line
RtString *prn_spc(int32_t count);

// Prints a screen page (number >= 0) or an image (negative handle; error 258 when it
// is not one) stretched over the printable area. The page is snapshotted here and
// printed on the printing thread; a missing or refusing printer loses it silently.
void prn_print_image(int32_t image);
// Prints the printer page and clears it, if it has content.
void prn_flush_page();
// A diagnostic page named "MyPic": rows of colour, a frame of four colours and a line
// of digits in the top-left corner.
void prn_test_page();

// Housekeeping: print the page after 10 idle seconds.
void prn_idle_check();
// Shutdown: print a pending page and wait until the spooler has every document.
void prn_flush_pending();

// The shared state. lprint_active (print engine) and flush_busy keep LPRINT and the
// housekeeping flush apart; each side sets its own flag before it looks at the other's.
extern std::atomic<int32_t> printer_page;         // image index, 0 until the first LPRINT
extern std::atomic<uint8_t> page_dirty;           // text written since the page was printed
extern std::atomic<double> last_lprint_time;      // TIMER(.001) of the latest LPRINT
extern std::atomic<uint8_t> flush_busy;

// For tests: the idle check at a given TIMER value, and the wait until every document
// handed over has gone to the spooler (false when it takes longer than timeout_ms).
void prn_idle_check_at(double now);
bool prn_wait_printed(int32_t timeout_ms);
