// Helpers shared by the operating-system services' files.
#pragma once

#include <cstddef>
#include <cstdint>

struct RtString;

// A new temporary holding a copy of the bytes.
RtString *os_copy_text(const void *bytes, size_t length);
// A malloc'd NUL-terminated copy of a string (null when memory runs out).
char *os_c_text(const RtString *s);
// Waits for a child, keeping shell_running set; gives up when the process shuts down.
int64_t os_wait_child(int pid);
// The console of a console program is shown (the console statements' state).
bool os_console_shown();
// Code page 437 text against UTF-8 (the clipboard's text); UTF-8 without a code
// page 437 character becomes '?', and the text ends at a NUL.
#include <string>
std::string os_utf8_of_cp437(const uint8_t *bytes, size_t length);
std::string os_cp437_of_utf8(const char *text, size_t length);
