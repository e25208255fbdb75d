// Graphics: coordinate mapping (VIEW, WINDOW, the graphics cursor), the pixel writes
// and fills every drawing shares, points, lines, boxes, CIRCLE, PAINT, DRAW, GET and PUT,
// and the scaled copy of a rectangle of one image onto another.
#pragma once

#include "screen/screen.h"

#include <cstdint>

struct RtString;

// ---- Pixel writes at absolute pixels of an image ------------------------------------
// Palette images store colour & colour_mask; 32-bit images store or blend (blend_off).
// Pixels outside the image are never written.
void gfx_put_pixel(ImageSurface *image, int32_t x, int32_t y, uint32_t colour);
// The same, only inside the image's graphics viewport.
void gfx_put_pixel_clipped(ImageSurface *image, int32_t x, int32_t y, uint32_t colour);
// Inclusive rectangle, clamped to the image: byte fills, row copies of opaque 32-bit
// colours, nothing for alpha 0, a blend per pixel otherwise.
void gfx_fill_rect(ImageSurface *image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// The pixel value: palette byte & colour_mask, or the 32-bit word; 0 outside the image.
uint32_t gfx_read_pixel(const ImageSurface *image, int32_t x, int32_t y);

// ---- Coordinates ----------------------------------------------------------------------
// A logical point to a pixel through WINDOW and the viewport origin; halves go to the
// even integer. `extended`: the products are rounded in long double (PSET, POINT),
// otherwise in single precision (lines, boxes, GET, PUT).
void gfx_map_point(const ImageSurface *image, float x, float y, bool extended, int32_t *px, int32_t *py);
// The same without rounding (CIRCLE, DRAW).
void gfx_map_exact(const ImageSurface *image, double x, double y, double *px, double *py);
// The inverse of gfx_map_exact: a pixel position back to logical coordinates.
void gfx_unmap(const ImageSurface *image, double px, double py, float *x, float *y);

// VIEW: passed bit 0 coordinates, bit 1 SCREEN, bit 2 fill colour, bit 3 border colour.
void gfx_view(float x1, float y1, float x2, float y2, uint32_t fill, uint32_t border, int32_t passed);
// WINDOW: passed bit 0 coordinates, bit 1 SCREEN.
void gfx_window(float x1, float y1, float x2, float y2, int32_t passed);

// ---- Points, lines and boxes (on dest_image) -------------------------------------------
// PSET / PRESET: passed bit 0 STEP, bit 1 colour given.
void gfx_pset(float x, float y, uint32_t colour, int32_t passed);
void gfx_preset(float x, float y, uint32_t colour, int32_t passed);
// POINT(x, y) on source_image when passed bit 0 (y given) is set: the pixel, or -1
// outside the viewport; POINT(n) otherwise: 0/1 the cursor's pixel x/y, 2/3 its
// logical x/y.
double gfx_point(float x, float y, int32_t passed);
// LINE: kind 0 line, 1 box (B), 2 filled box (BF). passed bit 0 first point given,
// bit 1 second point STEP, bit 2 first point STEP, bit 3 colour given, bit 4 style given.
constexpr int32_t LINE_PLAIN = 0, LINE_BOX = 1, LINE_FILLED_BOX = 2;
void gfx_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t kind, int32_t style, int32_t passed);

// Clips (x1, y1)-(x2, y2) against the viewport of image. False when nothing is
// visible; otherwise the ends are moved inside and *start_moved tells by how many
// pixels the start moved (the larger of its two moves).
bool gfx_clip_line(const ImageSurface *image, int32_t *x1, int32_t *y1, int32_t *x2, int32_t *y2, int32_t *start_moved);
// A clipped line of absolute pixels on dest_image with a 16-bit style (all ones: solid),
// rotated so that a clipped start continues the pattern.
void gfx_line_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t style);
void gfx_clipped_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// A filled box of logical corners on dest_image, clamped to the viewport.
void gfx_box_fill(float x1, float y1, float x2, float y2, uint32_t colour);

// ---- Circles, fill and DRAW (on dest_image) ---------------------------------------------
// passed bit 0 STEP, bit 1 colour, bit 2 start angle, bit 3 end angle, bit 4 aspect.
void gfx_circle(double x, double y, double radius, uint32_t colour, double start, double end, double aspect,
                int32_t passed);
double gfx_default_aspect(const ImageSurface *image);
// PAINT: passed bit 0 STEP, bit 1 fill colour, bit 2 border colour, bit 3 a background
// without a tile (error 5).
void gfx_paint(float x, float y, uint32_t fill, uint32_t border, int32_t passed);
// PAINT with a tile: passed bit 0 STEP, bit 1 tile given, bit 2 border, bit 3 background.
// The texts are only read; temporaries among them are freed.
void gfx_paint_tiled(float x, float y, RtString *tile, uint32_t border, RtString *background, int32_t passed);
// DRAW; a temporary text is freed.
void gfx_draw(RtString *commands);
// The number reader of DRAW over bytes [*at, length): see graphics/draw_number.cpp.
struct DrawNumber {
  double value;
  bool invalid, incomplete, missing;
};
DrawNumber gfx_draw_number(const uint8_t *text, int32_t length, int32_t *at);

// ---- GET and PUT with arrays ------------------------------------------------------------
// The array is its storage from the first element used and the bytes it has from there.
// GET on source_image: passed bit 0 first point STEP, bit 1 second point STEP, bit 2 the
// rectangle may leave the image (outside pixels stored as `outside`).
void gfx_get(float x1, float y1, float x2, float y2, uint8_t *array, int64_t bytes, uint32_t outside, int32_t passed);
// PUT on dest_image: action 0 or 5 XOR, 1 PSET, 2 PRESET, 3 AND, 4 OR; passed bit 0 STEP,
// bit 1 the picture may leave the image, bit 2 a transparent colour is given.
constexpr int32_t PUT_XOR = 0, PUT_PSET = 1, PUT_PRESET = 2, PUT_AND = 3, PUT_OR = 4;
void gfx_put(float x, float y, const uint8_t *array, int64_t bytes, int32_t action, uint32_t transparent, int32_t passed);
// Bytes a GET of w x h pixels needs on an image of the given bits per pixel.
int64_t gfx_get_size(int32_t bits_per_pixel, int64_t w, int64_t h);

// ---- Copies between images ---------------------------------------------------------------
// Nearest-pixel copy of the rectangle (sx1, sy1)-(sx2, sy2) of `from` stretched over
// the rectangle (dx1, dy1)-(dx2, dy2) of the 32-bit image `to` (corners inclusive, a
// reversed pair mirrors). Palette pixels go through the source's palette and text
// cells are drawn in the page's font, opaque; only pixels inside `to` are written,
// so a caller can fill a large rectangle a band at a time.
void gfx_copy_scaled(const ImageSurface *from, int32_t sx1, int32_t sy1, int32_t sx2, int32_t sy2, ImageSurface *to,
                     int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2);
