// RUN of another program, CHAIN with its three attempts, and the hand-over at start.
#include "core/core.h"
#include "errors/errors.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/file_names.h"
#include "platform/process.h"
#include "platform/spawn.h"
#include "strings/strings.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef RT_BASIC_COMMAND
#define RT_BASIC_COMMAND "basic"
#endif

constexpr size_t CHAIN_FILE_MAX = size_t(256) << 20;
constexpr int32_t CHAIN_MARKER_LENGTH = 32;  // tag, "chain", three digits, ".tmp"

static bool ends_with_ci(const std::string &s, const char *tail) {
  size_t n = strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; i++)
    if (toupper(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

bool os_chain_names(const uint8_t *text, int32_t length, ChainNames *names) {
  *names = {};
  char *converted = plat_file_name(text, length);
  if (!converted) return false;
  std::string name = converted, arguments, program, source;
  free(converted);
  if (ends_with_ci(name, ".BAS")) {
    source = name, program = name.substr(0, name.size() - 4);
  } else if (ends_with_ci(name, ".EXE")) {  // this system's programs have no extension
    program = name.substr(0, name.size() - 4), source = program + ".bas";
  } else {
    size_t blank = name.find(' ');
    if (blank != std::string::npos) arguments = name.substr(blank + 1), name.resize(blank);
    program = name, source = name + ".bas";
  }
  // The folder comes from the name itself, never from its arguments.
  size_t slash = program.rfind('/');
  std::string directory = slash == std::string::npos ? "" : program.substr(0, slash + 1);
  program.erase(0, directory.size());
  source.erase(0, directory.size());
  if (program.empty()) return false;
  names->directory = strdup(directory.c_str());
  names->program = strdup(program.c_str());
  names->arguments = strdup(arguments.c_str());
  names->source = strdup(source.c_str());
  return names->directory && names->program && names->arguments && names->source;
}

void os_chain_names_free(ChainNames *names) {
  free(names->directory), free(names->program), free(names->arguments), free(names->source);
  *names = {};
}

// The halt after a successful start: no end prompt, the housekeeping thread ends us.
[[noreturn]] static void end_after_start() {
  end_requested.store(1, std::memory_order_relaxed);
  rt_halt_program_thread();
}

static std::string current_folder() {
  std::vector<char> buffer(65536);
  if (!plat_current_dir(buffer.data(), int(buffer.size()))) return "./";
  std::string dir = buffer.data();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

static std::string own_folder() {
  std::vector<char> buffer(65536);
  if (!plat_module_path(buffer.data(), buffer.size())) return current_folder();
  std::string path = buffer.data();
  return path.substr(0, path.rfind('/') + 1);
}

// Starts a program with its argument words; the process id or -1.
static int start_program(const std::string &path, const std::vector<std::string> &arguments) {
  std::vector<char *> argv{const_cast<char *>(path.c_str())};
  for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  return plat_spawn(path.c_str(), argv.data(), true);
}

void os_run_program(RtString *file) {
  if (err_pending()) return;
  char *name = plat_file_name(file->bytes, file->length);
  int pid = name ? start_program(name, {}) : -1;
  free(name);
  if (pid <= 0) {
    err_raise(53);
    return;
  }
  end_after_start();
}

// A move that also crosses file systems; never through a shell, whatever the names hold.
static bool move_file(const std::string &from, const std::string &to) {
  if (from == to || rename(from.c_str(), to.c_str()) == 0) return true;
  FILE *in = fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE *out = fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  fclose(in);
  if (out && fclose(out) != 0) ok = false;
  if (ok) remove(from.c_str());
  else remove(to.c_str());
  return ok;
}

static bool write_file(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

// The translator stands in for the toolchain's compiler: it builds the source into
// the runtime's own folder. The one beside the program wins, then the one this
// runtime was built with, then the one on the PATH.
static bool build_from_source(const std::string &source, const std::string &program) {
  std::string beside = own_folder() + "basic";
  std::vector<std::string> candidates{beside, RT_BASIC_COMMAND, "basic"};
  for (const std::string &compiler : candidates) {
    std::vector<char *> argv{const_cast<char *>(compiler.c_str()), const_cast<char *>("build"),
                             const_cast<char *>(source.c_str()), const_cast<char *>("-o"),
                             const_cast<char *>(program.c_str()), nullptr};
    int pid = plat_spawn(compiler.c_str(), argv.data());
    if (pid > 0) return os_wait_child(pid) == 0;
  }
  return false;
}

void os_chain(RtString *target) {
  if (err_pending()) return;
  ChainNames names;
  if (!os_chain_names(target->bytes, target->length, &names)) {
    os_chain_names_free(&names);
    err_raise(53);
    return;
  }
  std::string here = current_folder(), own = own_folder();
  bool local = names.directory[0] == 0;
  std::string directory = local ? here : names.directory;
  long double t = num_timer(0.001, true);
  int number = int(std::nearbyint(double((t - std::floor(t)) * 999)));
  char file[16];
  snprintf(file, sizeof file, "chain%03d.tmp", number < 100 ? 100 : number > 999 ? 999 : number);
  std::vector<std::string> arguments;
  char **words = nullptr;
  if (names.arguments[0] && os_split_words(names.arguments, strlen(names.arguments), &words))
    for (char **w = words; *w; w++) arguments.push_back(*w);
  os_free_words(words);
  arguments.push_back(std::string(CHAIN_TAG) + file);
  uint8_t *data = nullptr;
  size_t size = 0;
  bool written = os_chain_file_write(here.c_str(), &data, &size) && write_file(here + file, data, size);
  free(data);
  if (!written) {
    os_chain_names_free(&names);
    err_raise(75);
    return;
  }
  if (!local) move_file(here + file, directory + file);
  std::string program = names.program, source = directory + names.source;
  os_chain_names_free(&names);
  if (start_program(directory + program, arguments) > 0) end_after_start();
  move_file(directory + file, own + file);
  // A program this runtime built from the source earlier is not started once the
  // source has changed since: it is built again.
  bool stale = plat_file_newer(source.c_str(), (own + program).c_str());
  if (!stale && start_program(own + program, arguments) > 0) end_after_start();
  if (build_from_source(source, own + program) && start_program(own + program, arguments) > 0) end_after_start();
  remove((own + file).c_str());
  err_raise(53);
}

// Reads the named file whole, refusing one larger than any hand-over.
static bool read_chain_file(const char *name, std::vector<uint8_t> *data) {
  FILE *f = fopen(name, "rb");
  if (!f) return false;
  uint8_t buffer[65536];
  size_t n;
  bool ok = true;
  while (ok && (n = fread(buffer, 1, sizeof buffer, f)) > 0) {
    data->insert(data->end(), buffer, buffer + n);
    ok = data->size() <= CHAIN_FILE_MAX;
  }
  fclose(f);
  return ok;
}

static bool carries_chain_file(const RtString *line) {
  int32_t n = line->length;
  if (n < CHAIN_MARKER_LENGTH) return false;
  const char *text = reinterpret_cast<const char *>(line->bytes);
  const char *marker = text + n - CHAIN_MARKER_LENGTH;
  if (memcmp(marker, CHAIN_TAG, 20) != 0 || memcmp(marker + 20, "chain", 5) != 0 || memcmp(text + n - 4, ".tmp", 4) != 0)
    return false;
  for (int i = 25; i < 28; i++)  // only a file of this folder: three digits, no path
    if (marker[i] < '0' || marker[i] > '9') return false;
  return true;
}

void rt_chain_receive() {
  if (err_pending() || !command_line || !carries_chain_file(command_line)) return;
  char name[13];
  memcpy(name, command_line->bytes + command_line->length - 12, 12);
  name[12] = 0;
  std::vector<uint8_t> data;
  char *directory = nullptr;
  // A file that does not pass the checks is ignored: the program starts afresh.
  if (read_chain_file(name, &data)) os_chain_file_apply(data.data(), data.size(), &directory);
  remove(name);
  if (directory) plat_chdir(directory);
  free(directory);
  int32_t keep = command_line->length - CHAIN_MARKER_LENGTH;
  if (keep > 0) keep--;  // the blank before the marker
  RtString *shorter = rtstr_new(uint32_t(keep), false);
  memcpy(shorter->bytes, command_line->bytes, size_t(keep));
  RtString *old = command_line;
  command_line = shorter;
  rtstr_free(old);
}
