// Stand-in for INPUT$ from a file until the file table provides it: no file number
// is ever open.
#include "errors/errors.h"
#include "files/files.h"
#include "strings/strings.h"

__attribute__((weak)) RtString *file_input_chars(int32_t count, int32_t file_number) {
  (void)count;
  (void)file_number;
  if (!err_pending()) err_raise(52);
  return rtstr_new(0, true);
}
