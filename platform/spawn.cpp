// Child processes over posix_spawnp and waitpid.
#include "platform/spawn.h"

#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

// The prefix includes '=', so it matches only this exact variable and not a longer name that
// begins the same way.
static const char START_FOLDER_VARIABLE[] = "RT_START_FOLDER=";

int plat_spawn(const char *program, char *const argv[], bool drop_start_folder) {
  std::vector<char *> env;
  // Copies pointers to the environment strings, not the strings themselves. The vector must
  // outlive posix_spawnp, which builds the child's environment from it.
  for (char **e = environ; e && *e; e++)
    if (!drop_start_folder || strncmp(*e, START_FOLDER_VARIABLE, sizeof START_FOLDER_VARIABLE - 1) != 0)
      env.push_back(*e);
  env.push_back(nullptr);
  fflush(nullptr);  // what the program printed comes before what the child prints
  pid_t pid = 0;
  // glibc reports a failed exec here, so an unknown program is -1, not a child that exits 127.
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, env.data()) != 0) return -1;
  return int(pid);
}

int plat_spawn_shell(const char *command) {
  char sh[] = "/bin/sh", dash_c[] = "-c";
  // With a null command, argv is "/bin/sh" alone, so the shell starts with no -c command.
  char *argv[] = {sh, command ? dash_c : nullptr, const_cast<char *>(command), nullptr};
  return plat_spawn(sh, argv);
}

bool plat_shell_exists() { return access("/bin/sh", X_OK) == 0; }

static int64_t code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell convention for a child killed by a signal: signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

bool plat_child_ended(int pid, int64_t *code) {
  int status = 0;
  pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
  // With WNOHANG, a return of 0 means the child is still running.
  if (r == 0) return false;
  *code = r < 0 ? 1 : code_of(status);
  return true;
}

int64_t plat_system(const char *command) {
  fflush(nullptr);
  int status = system(command);
  // system returns -1 when it cannot start a shell, reported here as code 1.
  return status < 0 ? 1 : code_of(status);
}

bool plat_current_dir(char *buffer, int size) { return getcwd(buffer, size_t(size)) != nullptr; }

bool plat_file_newer(const char *newer, const char *older) {
  struct stat a, b;
  if (stat(newer, &a) != 0) return false;
  // A missing older file makes an existing newer file count as newer.
  if (stat(older, &b) != 0) return true;
  // Compares seconds, then nanoseconds, so equal times count as not newer.
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}
