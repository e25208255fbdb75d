// Child processes: starting a program with its arguments, the shell, and waiting.
#pragma once

#include <cstdint>

// Starts the program (searched in PATH when it holds no slash) with the NULL-ended
// argument vector; argv[0] is the program. drop_start_folder leaves the variable that
// `basic run` hands its program out of the child's environment. The process id, or
// -1 when nothing could be started.
int plat_spawn(const char *program, char *const argv[], bool drop_start_folder = false);

// Starts "/bin/sh -c command" (command null: an interactive shell). Id or -1.
int plat_spawn_shell(const char *command);

// True when /bin/sh can be started.
bool plat_shell_exists();

// One look at a child: true when it has ended, with its exit code in *code (a child
// ended by a signal gives 128 + the signal, as the shell reports it).
bool plat_child_ended(int pid, int64_t *code);

// The standard library's command-processor call: the status of "sh -c command".
int64_t plat_system(const char *command);

// Current directory into buffer; false when it does not fit.
bool plat_current_dir(char *buffer, int size);

// True when the file `newer` exists and was changed after `older` (or `older` is missing).
bool plat_file_newer(const char *newer, const char *older);
