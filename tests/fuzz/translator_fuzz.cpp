// Fuzz target: the translator's front end and generator on arbitrary source text never
// crash or hang; every program it accepts is generated.
#include "translator/basic.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  SourceFile file;
  file.name = "fuzz.bas";
  file.text.assign(reinterpret_cast<const char *>(data), size);
  file.line_starts.push_back(0);
  for (size_t i = 0; i < size; i++)
    if (file.text[i] == '\n') file.line_starts.push_back(i + 1);
  Diagnostics diag;
  diag.file = &file;
  Program program;
  if (parse_program(file, &program, &diag)) {
    std::string cpp = generate_program(program, file);
    if (cpp.find("int main(") == std::string::npos) __builtin_trap();
  } else if (diag.messages.empty()) {
    __builtin_trap();  // a refused program always says why
  }
  pool_clear();
  return 0;
}
