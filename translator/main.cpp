// The basic command: translate a BASIC program to C++, build it against the runtime,
// or run it, with compiled programs cached by the content of everything that made them.
#include "translator/basic.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef BASIC_INCLUDE_DIR
// Build-time defaults for the runtime headers, the link line and the compiler; BASIC_INCLUDE,
// BASIC_LIBS and CXX override them when set.
#define BASIC_INCLUDE_DIR "."
#endif
#ifndef BASIC_LINK_LINE
#define BASIC_LINK_LINE ""
#endif
#ifndef BASIC_CXX
#define BASIC_CXX "c++"
#endif

static const char *const USAGE =
    "usage: basic translate [--console] prog.bas [-o prog.cpp]\n"
    "       basic build [--console] prog.bas [-o prog]\n"
    "       basic run [--console] prog.bas [arguments...]\n"
    "BASIC_INCLUDE and BASIC_LIBS override where the runtime's headers and libraries are.\n";

static bool read_file(const std::string &path, std::string *out) {
  // Binary mode keeps the bytes as they are, carriage returns included.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

static bool write_file(const std::string &path, const std::string &text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // Success needs the flush to succeed, which also fails when the file could not be opened.
  return bool(out.flush());
}

// Translates one file; diagnostics go to standard error.
static bool translate(const std::string &path, bool console, std::string *cpp) {
  SourceFile file;
  file.name = path;
  if (!read_file(path, &file.text)) {
    fprintf(stderr, "basic: cannot read %s: %s\n", path.c_str(), strerror(errno));
    return false;
  }
  file.line_starts.push_back(0);
  for (size_t i = 0; i < file.text.size(); i++)
    if (file.text[i] == '\n') file.line_starts.push_back(i + 1);
  Diagnostics diag;
  diag.file = &file;
  Program program;
  if (!parse_program(file, &program, &diag)) {
    for (const std::string &m : diag.messages) fputs(m.c_str(), stderr);
    // The count is of kept messages, which diag_error caps at 200.
    fprintf(stderr, "%zu error%s\n", diag.messages.size(), diag.messages.size() == 1 ? "" : "s");
    return false;
  }
  // Console mode comes from --console on the command line or from the program's own setting.
  program.console = program.console || console;
  *cpp = generate_program(program, file);
  return true;
}

static std::string env_or(const char *name, const char *fallback) {
  const char *v = getenv(name);
  // An empty variable counts as unset.
  return v && *v ? v : fallback;
}

static int run_command(const std::vector<std::string> &args) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char *> argv;
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    // execvp searches PATH; if it fails the child exits with 127, so the caller sees a nonzero
    // status.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  // Waiting is retried when a signal interrupts it; a failed fork or a child that did not exit
  // normally gives -1.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static bool compile(const std::string &cpp_path, const std::string &output) {
  std::vector<std::string> args;
  // The compiler, flag and library lists are split on whitespace, so CXX may carry options but no
  // path can contain a space.
  std::istringstream cxx(env_or("CXX", BASIC_CXX));
  for (std::string word; cxx >> word;) args.push_back(word);
  for (const char *a : {"-std=c++20", "-O2", "-w", "-pthread"}) args.push_back(a);
  std::istringstream flags(BASIC_CXX_FLAGS);
  for (std::string word; flags >> word;) args.push_back(word);
  args.push_back("-I" + env_or("BASIC_INCLUDE", BASIC_INCLUDE_DIR));
  args.push_back(cpp_path);
  args.push_back("-o");
  args.push_back(output);
  std::istringstream libs(env_or("BASIC_LIBS", BASIC_LINK_LINE));
  // Libraries go after the source file so the linker can resolve the program's references to them.
  for (std::string word; libs >> word;) args.push_back(word);
  if (run_command(args) != 0) {
    // The compiler's own messages have already gone to the inherited standard error.
    fprintf(stderr, "basic: internal error: the translation of this program did not compile; please report it\n");
    return false;
  }
  return true;
}

// FNV-1a over everything that makes the program: the source's text and options, and the
// translator's and libraries' identity (path, size and modification time: hashing their
// megabytes on every run would cost more than starting the program).
static void hash_bytes(uint64_t *h, const std::string &bytes) {
  // The extra 0xFF after each field keeps field boundaries apart, so "ab" then "c" hashes
  // differently from "a" then "bc".
  for (unsigned char c : bytes) *h = (*h ^ c) * 1099511628211ull;
  *h = (*h ^ 0xFF) * 1099511628211ull;
}

static void hash_file_identity(uint64_t *h, const std::string &path) {
  struct stat st;
  // A file that cannot be stat'ed adds nothing to the hash.
  if (stat(path.c_str(), &st) != 0) return;
  hash_bytes(h, path + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec));
}

static std::string cache_folder() {
  std::string base = env_or("XDG_CACHE_HOME", "");
  // XDG_CACHE_HOME when set, else HOME's .cache, else /tmp/.cache.
  if (base.empty()) base = env_or("HOME", "/tmp") + "/.cache";
  return base + "/basic";
}

static bool make_folders(const std::string &path) {
  // Creates each prefix that ends before a '/' and then the full path; i starts at 1 so a leading
  // '/' never yields an empty prefix. For "/a/b" it makes "/a" then "/a/b", and folders that
  // already exist are accepted.
  for (size_t i = 1; i <= path.size(); i++) {
    if (i < path.size() && path[i] != '/') continue;
    std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

static std::string cached_program(const std::string &source, bool console) {
  std::string text;
  if (!read_file(source, &text)) {
    fprintf(stderr, "basic: cannot read %s: %s\n", source.c_str(), strerror(errno));
    return "";
  }
  // FNV-1a offset basis; the key covers the source text, console mode, this translator's
  // executable and every BASIC_LIBS word that is not a flag.
  uint64_t h = 14695981039346656037ull;
  hash_bytes(&h, text);
  hash_bytes(&h, console ? "console" : "window");
  char self[4096];
  // readlink adds no terminator, so only n bytes are used; if it fails the translator is left out
  // of the key.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) hash_file_identity(&h, std::string(self, size_t(n)));
  std::istringstream libs(env_or("BASIC_LIBS", BASIC_LINK_LINE));
  for (std::string word; libs >> word;)
    if (word[0] != '-') hash_file_identity(&h, word);
  char name[32];
  snprintf(name, sizeof name, "%016llx", (unsigned long long)h);
  std::string folder = cache_folder() + "/" + name;
  std::string exe = folder + "/program";
  // A cached executable is used as is, so translation errors appear only when there is no cached
  // build.
  if (access(exe.c_str(), X_OK) == 0) return exe;
  std::string cpp;
  if (!translate(source, console, &cpp)) return "";
  if (!make_folders(folder)) {
    fprintf(stderr, "basic: cannot create %s: %s\n", folder.c_str(), strerror(errno));
    return "";
  }
  // a private name per process, renamed into place: two runs at once never mix
  std::string tag = "." + std::to_string(getpid());
  // Both the C++ file and the executable are built under the per-process tag.
  if (!write_file(folder + "/program" + tag + ".cpp", cpp) || !compile(folder + "/program" + tag + ".cpp", exe + tag)) return "";
  rename((folder + "/program" + tag + ".cpp").c_str(), (folder + "/program.cpp").c_str());
  // The executable is renamed last; rename replaces atomically, so another run sees either no
  // program or a complete one.
  if (rename((exe + tag).c_str(), exe.c_str()) != 0) return "";
  return exe;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs(USAGE, stderr);
    return 2;
  }
  std::string command = argv[1];
  bool console = false;
  int at = 2;
  // --console is recognised only right after the command.
  if (at < argc && strcmp(argv[at], "--console") == 0) {
    console = true;
    at++;
  }
  if (at >= argc) {
    fputs(USAGE, stderr);
    return 2;
  }
  std::string source = argv[at++];
  if (command == "run") {
    // exec replaces this process, so the program's exit status becomes the command's; arguments
    // after the source pass to it.
    std::string exe = cached_program(source, console);
    if (exe.empty()) return 1;
    // The program starts in the folder the user ran it from, as an interpreter would.
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) setenv("RT_START_FOLDER", cwd, 1);
    std::vector<char *> args{const_cast<char *>(exe.c_str())};
    for (int i = at; i < argc; i++) args.push_back(argv[i]);
    args.push_back(nullptr);
    // execv returns only on failure.
    execv(exe.c_str(), args.data());
    fprintf(stderr, "basic: cannot start %s: %s\n", exe.c_str(), strerror(errno));
    return 1;
  }
  std::string output;
  // After the source only "-o path" is accepted; anything else prints the usage.
  if (at + 1 < argc && strcmp(argv[at], "-o") == 0) output = argv[at + 1];
  else if (at < argc) {
    fputs(USAGE, stderr);
    return 2;
  }
  std::string cpp;
  if (command == "translate") {
    if (!translate(source, console, &cpp)) return 1;
    // Without -o, or with "-o -", the C++ goes to standard output.
    if (output.empty() || output == "-") return fputs(cpp.c_str(), stdout) < 0 ? 1 : 0;
    return write_file(output, cpp) ? 0 : 1;
  }
  if (command == "build") {
    // The default output drops the extension: "prog.bas" builds "prog".
    if (output.empty()) output = source.substr(0, source.rfind('.'));
    if (!translate(source, console, &cpp)) return 1;
    // The C++ is written next to the output, named after it with ".cpp".
    std::string cpp_path = output + ".cpp";
    if (!write_file(cpp_path, cpp)) return 1;
    return compile(cpp_path, output) ? 0 : 1;
  }
  // An unknown command prints the usage and returns 2.
  fputs(USAGE, stderr);
  return 2;
}
