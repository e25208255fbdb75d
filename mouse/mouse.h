// Mouse input: the mouse event queue filled by the window's callbacks, the mapping
// from window to screen coordinates that the presenter publishes, and the functions
// through which a program reads the queue.
#pragma once

#include <atomic>
#include <cstdint>

// One queue entry. Written by the display thread, read by the program thread: each
// field is atomic so a reader overtaken by a full queue sees torn values, never a race.
struct MouseEntry {
  std::atomic<int16_t> mouse_x, mouse_y;  // window client coordinates
  std::atomic<int32_t> mouse_buttons;     // MOUSE_LEFT | MOUSE_MIDDLE | MOUSE_RIGHT | wheel bits
  std::atomic<int16_t> move_x, move_y;    // raw relative motion, 0 in other entries
};

constexpr int32_t MOUSE_QUEUE_SIZE = 65536;
constexpr int32_t MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 4;
constexpr int32_t MOUSE_WHEEL_AWAY = 8, MOUSE_WHEEL_TOWARD = 16;

extern MouseEntry mouse_queue[MOUSE_QUEUE_SIZE];
// mouse_write names the newest entry (published with release once it is complete);
// mouse_read the entry the program looks at, moved by the producer too when the
// queue is full.
extern std::atomic<int32_t> mouse_write, mouse_read;

// Producers on the display thread (toolkit callbacks and the window layer).
void mouse_button_event(int button, int state, int x, int y);
void mouse_wheel_event(int wheel, int direction, int x, int y);
void mouse_motion_event(int x, int y);
void mouse_raw_motion(int dx, int dy);

// Published by the presenter (display thread) on every drawn frame, read by the
// program thread's mouse functions.
extern std::atomic<int32_t> mouse_offset_x, mouse_offset_y;
extern std::atomic<float> mouse_scale_x, mouse_scale_y;
extern std::atomic<int32_t> mouse_clip_x, mouse_clip_y;

// Consumers on the program thread. Truth values are -1 and 0.
int32_t mouse_input();              // -1 when it moved to a newer entry
float mouse_pos_x();                // pixels, or a text column value
float mouse_pos_y();
int32_t mouse_button(int32_t n);    // 1 left, 2 right, 3 middle; n < 1 is error 5
int32_t mouse_wheel();              // -1 away from the user, 1 toward, 0
float mouse_move_x();
float mouse_move_y();
void mouse_move_to(float x, float y);  // checks, then asks the window layer to warp

// The position of any entry as mouse_pos_x / mouse_pos_y report it (the machine-code
// mouse services read the newest entry this way).
float mouse_entry_pos(int32_t entry, bool vertical);

// Window layer, display thread: takes the pointer position mouse_move_to asked for,
// in window client coordinates; false when there is none.
bool mouse_take_warp(int32_t *x, int32_t *y);
