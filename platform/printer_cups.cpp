// The print spooler through CUPS: the default destination, the printable area from its
// default media and resolution, and the page sent as one PWG raster document.
#include "platform/printer.h"

#include <cups/cups.h>
#include <cups/raster.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace {
// Without media or resolution from the destination: A4 with no margins at 300 dpi.
constexpr int FALLBACK_WIDTH = 21000, FALLBACK_LENGTH = 29700;  // hundredths of a mm
constexpr int FALLBACK_DPI = 300;

// Holds all state of the one open document. release resets it to these defaults, so a null member
// means there is nothing of that kind to free.
struct Document {
  http_t *http = nullptr;
  cups_dest_t *dest = nullptr;
  cups_dinfo_t *info = nullptr;
  cups_raster_t *raster = nullptr;
  cups_page_header2_t header{};
  int job_id = 0;
  // left and top offset the caller's area within the full page raster. width and height give the
  // area the caller paints.
  int32_t left = 0, top = 0, width = 0, height = 0;  // printable area within the page
  int32_t rows_done = 0;                             // page rows written
  // Once set, failed stays set: later rows are counted but no longer sent.
  bool failed = false;
  std::vector<uint8_t> line;                         // one page row, RGB
};
}  // namespace

static Document doc;
// Each public call checks the seam first. When one is installed, the call's whole work goes to the
// seam, and the CUPS state is left untouched.
static std::atomic<const PlatPrinterSeam *> seam{nullptr};

void plat_printer_set_seam(const PlatPrinterSeam *s) { seam.store(s, std::memory_order_release); }

// Takes the destination's default printer-resolution. A missing or non-resolution value, or one
// outside 30 to 2400 dpi, gives 300.
static int destination_dpi() {
  ipp_attribute_t *res = cupsFindDestDefault(doc.http, doc.dest, doc.info, "printer-resolution");
  if (!res || ippGetValueTag(res) != IPP_TAG_RESOLUTION) return FALLBACK_DPI;
  int y = 0;
  ipp_res_t units = IPP_RES_PER_INCH;
  int x = ippGetResolution(res, 0, &y, &units);
  // Converts dots per cm to dots per inch with integer division: 118 × 254 / 100 = 299 dpi.
  if (units == IPP_RES_PER_CM) x = x * 254 / 100;
  return (x >= 30 && x <= 2400) ? x : FALLBACK_DPI;
}

// Rounds to the nearest pixel, where 1270 is half of 2540. For example, A4 width 21000 at 300 dpi
// gives (6300000 + 1270) / 2540 = 2480 pixels.
static int32_t to_pixels(int hundredths_mm, int dpi) { return int32_t((int64_t(hundredths_mm) * dpi + 1270) / 2540); }

static bool make_header() {
  cups_size_t size{};
  if (!cupsGetDestMediaDefault(doc.http, doc.dest, doc.info, 0, &size) || size.width <= 0 || size.length <= 0) {
    memset(&size, 0, sizeof size);
    size.width = FALLBACK_WIDTH, size.length = FALLBACK_LENGTH;
  }
  int dpi = destination_dpi();
  // Image rows are at most 65535 pixels wide: a poster at high resolution prints coarser.
  while (dpi > 75 && int64_t(size.width > size.length ? size.width : size.length) * dpi / 2540 > 32000) dpi /= 2;
  pwg_media_t custom{};
  // When no standard size matches, a custom media is used that carries only the width and length,
  // with its other fields zeroed.
  pwg_media_t *media = pwgMediaForSize(size.width, size.length);
  if (!media) {
    custom.width = size.width, custom.length = size.length;
    media = &custom;
  }
  // "srgb_8" asks for 8-bit sRGB, three bytes per pixel, which is the layout plat_print_rows
  // writes into line.
  if (!cupsRasterInitPWGHeader(&doc.header, media, "srgb_8", dpi, dpi, "one-sided", nullptr)) return false;
  int32_t page_w = int32_t(doc.header.cupsWidth), page_h = int32_t(doc.header.cupsHeight);
  doc.left = to_pixels(size.left, dpi), doc.top = to_pixels(size.top, dpi);
  doc.width = page_w - doc.left - to_pixels(size.right, dpi);
  doc.height = page_h - doc.top - to_pixels(size.bottom, dpi);
  // If the margins leave no area, the whole page becomes the printable area.
  if (doc.width < 1 || doc.height < 1) doc.left = doc.top = 0, doc.width = page_w, doc.height = page_h;
  doc.line.assign(size_t(doc.header.cupsBytesPerLine), 0xFF);
  return true;
}

// Writer for the raster stream: each chunk goes straight into the open document request. Any
// status other than continue returns -1, which makes the raster write fail.
static ssize_t send_bytes(void *, unsigned char *bytes, size_t length) {
  if (cupsWriteRequestData(doc.http, reinterpret_cast<const char *>(bytes), length) != HTTP_STATUS_CONTINUE) return -1;
  return ssize_t(length);
}

// Skips null members, so it also works when nothing is open. It ends by resetting doc.
static void release() {
  if (doc.raster) cupsRasterClose(doc.raster);
  if (doc.info) cupsFreeDestInfo(doc.info);
  if (doc.dest) cupsFreeDests(1, doc.dest);
  if (doc.http) httpClose(doc.http);
  doc = Document{};
}

bool plat_print_begin(const char *title, int32_t *width, int32_t *height) {
  if (const PlatPrinterSeam *s = seam.load(std::memory_order_acquire)) return s->begin(title, width, height);
  // Clears anything left from a previous document before opening a new one.
  release();
  doc.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);  // the default destination
  // The scheduler that named the destination takes the job (its socket, or the host
  // CUPS_SERVER names); a destination it does not know is reached directly.
  if (doc.dest)
    doc.http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
  if (doc.dest && !doc.http)
    doc.http = cupsConnectDest(doc.dest, CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr);
  if (doc.http) doc.info = cupsCopyDestInfo(doc.http, doc.dest);
  // The && chain stops at the first missing piece: no info means no header, and no header means no
  // job. IPP statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are successes.
  bool ok = doc.info && make_header() &&
            cupsCreateDestJob(doc.http, doc.dest, doc.info, &doc.job_id, title, 0, nullptr) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  if (ok && cupsStartDestDocument(doc.http, doc.dest, doc.info, doc.job_id, title, "image/pwg-raster", 0, nullptr, 1) !=
                HTTP_STATUS_CONTINUE) {
    // The job already exists at this point, so it is cancelled before release below.
    cupsCancelDestJob(doc.http, doc.dest, doc.job_id);
    ok = false;
  }
  if (ok) doc.raster = cupsRasterOpenIO(send_bytes, nullptr, CUPS_RASTER_WRITE_PWG);
  // The document request is open at this point, so a failure goes through plat_print_end(false),
  // which finishes the document and cancels the job before releasing.
  if (ok && !(doc.raster && cupsRasterWriteHeader2(doc.raster, &doc.header))) {
    plat_print_end(false);
    return false;
  }
  if (!ok) {
    release();
    return false;
  }
  *width = doc.width, *height = doc.height;
  return true;
}

static bool write_line() {
  // cupsRasterWritePixels returns 0 on failure.
  if (!doc.failed && cupsRasterWritePixels(doc.raster, doc.line.data(), unsigned(doc.line.size())) == 0) doc.failed = true;
  // rows_done advances even after a failure, so loops bounded by it still end.
  doc.rows_done++;
  return !doc.failed;
}

// White page rows up to page row `row`.
static bool blank_rows_to(int32_t row) {
  // Whitens the whole line. The margin columns of later rows stay white because plat_print_rows
  // overwrites only the printable span.
  memset(doc.line.data(), 0xFF, doc.line.size());
  while (doc.rows_done < row && !doc.failed) write_line();
  return !doc.failed;
}

bool plat_print_rows(const uint32_t *pixels, int32_t count) {
  if (const PlatPrinterSeam *s = seam.load(std::memory_order_acquire)) return s->rows(pixels, count);
  // The first call pads the top margin with white rows. Later calls find rows_done already at top
  // or beyond and add none.
  if (!doc.raster || !blank_rows_to(doc.top)) return false;
  // Rows below the printable area are dropped. Source rows are packed, each exactly width pixels
  // long.
  for (int32_t r = 0; r < count && doc.rows_done < doc.top + doc.height; r++) {
    uint8_t *out = doc.line.data() + size_t(doc.left) * 3;
    for (const uint32_t *p = pixels + size_t(r) * doc.width, *end = p + doc.width; p < end; p++, out += 3)
      out[0] = uint8_t(*p >> 16), out[1] = uint8_t(*p >> 8), out[2] = uint8_t(*p);
    if (!write_line()) return false;
  }
  return true;
}

void plat_print_end(bool complete) {
  if (const PlatPrinterSeam *s = seam.load(std::memory_order_acquire)) return s->end(complete);
  // Returns at once when nothing is open, whether begin failed or end was already called.
  if (!doc.http) return;
  // A completed page is padded with white rows down to the page's full height, cupsHeight.
  if (doc.raster && complete) blank_rows_to(int32_t(doc.header.cupsHeight));
  if (doc.raster) cupsRasterClose(doc.raster);
  doc.raster = nullptr;
  bool sent = cupsFinishDestDocument(doc.http, doc.dest, doc.info) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  // The job is cancelled unless the page was complete, the document was accepted and no row failed
  // to write.
  if (!(complete && sent && !doc.failed)) cupsCancelDestJob(doc.http, doc.dest, doc.job_id);
  release();
}
