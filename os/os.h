// Operating-system services: command line, environment, SHELL, RUN, CHAIN, clipboard,
// console and window, desktop capture and synthetic input.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

struct RtString;

// Set while a SHELL waits for its child process (the housekeeping thread slows down).
extern std::atomic<int32_t> shell_running;
// The shell: -1 not yet decided, 1 "/bin/sh" can be started, 0 it cannot.
extern int32_t has_cmd;

// ---- Command line and environment ----------------------------------------------------
RtString *os_command_line();                // COMMAND$: a copy
RtString *os_environ_get(RtString *name);   // ENVIRON$(name); empty when not set
RtString *os_environ_at(int32_t n);         // ENVIRON$(n), from 1; n < 1 is error 5
void os_environ_set(RtString *text);        // ENVIRON "name=value"; an empty value removes it
RtString *os_name();                        // "[LINUX][64BIT]"
void os_show_value(double value);           // STR$ of the value in a box "showvalue"

// ---- SHELL -------------------------------------------------------------------------
// Results are the child's exit code, 1 when nothing could be started. Flag 1 of the
// statement forms passes the call on to os_shell_hidden_nowait.
int64_t os_shell_wait(RtString *command);
int64_t os_shell_hidden_wait(RtString *command);
void os_shell(RtString *command, bool given);
void os_shell_hidden(RtString *command, int32_t flags);
void os_shell_nowait(RtString *command, int32_t flags);
void os_shell_hidden_nowait(RtString *command, int32_t flags);

// How SHELL starts a command: first the whole text as one program, then its first
// part as a program with the rest as its arguments, last "/bin/sh -c" with the text.
// Exposed for tests.
struct ShellPlan {
  bool try_whole;   // the text is not one of the shell's own words
  bool try_split;   // a program part and arguments that need no shell
  size_t split_at;  // offset of the first blank outside double quotes, or the length
};
ShellPlan os_shell_plan(const char *command);
// A word the shell runs itself (compared after upper-casing).
bool os_builtin_word(const char *word, size_t length);
// The argument words of a text, split as the shell splits plain words: blanks separate,
// double and single quotes group, a backslash outside single quotes takes the next
// character. False when the text holds what only the shell can do (pipes, redirection,
// variables, patterns, an unclosed quote).
bool os_split_words(const char *text, size_t length, char ***words);  // NULL-ended, malloc'd
void os_free_words(char **words);

// ---- RUN and CHAIN -------------------------------------------------------------------
void os_run_program(RtString *file);  // returns only after error 53
void os_chain(RtString *program);     // returns only after error 53
void rt_chain_receive();              // declared in core too; the start of every program

// The names CHAIN derives from its argument, "\\" already turned into "/".
struct ChainNames {
  char *directory;  // up to and including the last "/", or empty for a local chain
  char *program;    // the program's file name
  char *arguments;  // the text after the first blank of a name without extension
  char *source;     // the BASIC source's file name
};
bool os_chain_names(const uint8_t *text, int32_t length, ChainNames *names);
void os_chain_names_free(ChainNames *names);

// The chain tag that ends a hand-over's command line before the file name.
constexpr char CHAIN_TAG[] = "(unique-tag:=/@*$+-)";

// ---- The CHAIN file --------------------------------------------------------------------
// Writes the working directory and the screen state into a malloc'd buffer.
bool os_chain_file_write(const char *directory, uint8_t **data, size_t *size);
// Reads a whole CHAIN file: checks every length and count against the data and the
// screen it describes, and only then applies it. False (nothing applied) for a
// truncated, oversized or corrupted file. *directory is malloc'd.
bool os_chain_file_apply(const uint8_t *data, size_t size, char **directory);
// Only the checks (the fuzzer's entry): true when the file would be applied.
bool os_chain_file_check(const uint8_t *data, size_t size);

// ---- Clipboard, console, window --------------------------------------------------------
void os_clipboard_set(RtString *text);
RtString *os_clipboard_get();
void os_console_visible(int32_t on);
void os_console_title(RtString *text);
void os_window_hide();
void os_window_show();

// ---- Desktop capture and synthetic input -----------------------------------------------
// given bit 0: the region x1, y1, x2, y2 is given. A new 32-bit image handle.
int32_t os_desktop_capture(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t given);
void os_click(int32_t x, int32_t y);
void os_type_keys(RtString *text);
