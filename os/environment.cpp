// COMMAND$, ENVIRON$ and ENVIRON, the system's name and the value box.
#include "core/core.h"
#include "errors/errors.h"
#include "os/os.h"
#include "os/os_private.h"
#include "platform/msgbox.h"
#include "strings/strings.h"

#include <cstdlib>
#include <cstring>

extern char **environ;

RtString *os_copy_text(const void *bytes, size_t length) {
  RtString *s = rtstr_new(uint32_t(length), true);
  if (length) memcpy(s->bytes, bytes, length);
  return s;
}

char *os_c_text(const RtString *s) {
  char *text = static_cast<char *>(malloc(size_t(s->length) + 1));
  if (!text) return nullptr;
  memcpy(text, s->bytes, size_t(s->length));
  text[s->length] = 0;
  return text;
}

RtString *os_command_line() {
  if (err_pending()) return os_copy_text("", 0);
  return os_copy_text(command_line->bytes, size_t(command_line->length));
}

RtString *os_environ_get(RtString *name) {
  if (err_pending()) return os_copy_text("", 0);
  char *key = os_c_text(name);
  const char *value = key && strlen(key) == size_t(name->length) ? getenv(key) : nullptr;
  free(key);
  return value ? os_copy_text(value, strlen(value)) : os_copy_text("", 0);
}

RtString *os_environ_at(int32_t n) {
  if (err_pending()) return os_copy_text("", 0);
  if (n < 1) {
    err_raise(5);
    return os_copy_text("", 0);
  }
  // environment_count counts from start-up; a variable removed since leaves fewer.
  if (n >= environment_count) return os_copy_text("", 0);
  for (int32_t i = 0; environ && environ[i]; i++)
    if (i == n - 1) return os_copy_text(environ[i], strlen(environ[i]));
  return os_copy_text("", 0);
}

void os_environ_set(RtString *text) {
  if (err_pending()) return;
  char *entry = os_c_text(text);
  if (!entry) return;
  char *equals = strchr(entry, '=');
  // A name needs its equals sign and no NUL inside; the old systems gave error 5.
  if (!equals || equals == entry || strlen(entry) != size_t(text->length)) {
    free(entry);
    err_raise(5);
    return;
  }
  *equals = 0;
  if (equals[1] == 0) unsetenv(entry);
  else setenv(entry, equals + 1, 1);
  free(entry);
  environment_count++;
}

RtString *os_name() { return rtstr_from_cstr("[LINUX][64BIT]"); }

void os_show_value(double value) {
  if (err_pending()) return;
  uint32_t mark = temp_count;
  char *text = os_c_text(num_str_double(value));
  rtstr_release_temps(mark, 0);
  if (text) plat_message_box(text, "showvalue", PLAT_MB_OK | PLAT_MB_SYSTEMMODAL);
  free(text);
}
