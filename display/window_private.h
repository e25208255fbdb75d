// Window layer internals: the X11 side that freeglut does not cover.
#pragma once

// Hooks freeglut's display connection, once its window exists: the close request
// goes to disp_window_event and never reaches freeglut (which would destroy the
// window), and an exposed window is drawn again.
void disp_window_hook_x11();

// Copies a rectangle of the back buffer (GL coordinates, origin bottom-left) to the
// window, leaving the back buffer as it is. False when the GL has no such copy; the
// presenter swaps buffers then.
bool disp_copy_to_window(int x, int y, int width, int height);
bool disp_can_copy_to_window();

// Hides or shows the window as window_hidden says (the redisplay timer's tick).
void disp_apply_window_visibility();
// Raw relative motion through XInput2 on a connection of its own (opened once the
// window exists), and the pointer moves the program asked for: polled by the
// redisplay timer on the display thread.
void disp_raw_motion_open();
void disp_poll_pointer();
