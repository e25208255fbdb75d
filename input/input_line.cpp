// The INPUT line as typed: keys on the accepted text, splitting into fields with
// quotes and commas, and the check after every key that takes a wrong one back.
#include "input/input_private.h"
#include "strings/strings.h"

#include <cstring>

void *input_targets[INPUT_MAX_TARGETS];
uint32_t input_types[INPUT_MAX_TARGETS];

void kbd_input_begin(InputLine *edit, int32_t count) {
  edit->line_length = edit->accepted_length = 0;
  edit->count = count < 1 ? 1 : count > INPUT_MAX_TARGETS ? INPUT_MAX_TARGETS : count;
  edit->line_mode = (input_types[0] & INPUT_STRING) && (input_types[0] & INPUT_LINE);
  edit->tab_owed = 0;
}

void kbd_input_clear_targets(int32_t count) {
  for (int32_t i = 0; i < count && i < INPUT_MAX_TARGETS; i++) {
    uint32_t type = input_types[i];
    if (type & INPUT_STRING) {
      rtstr_assign(static_cast<RtString *>(input_targets[i]), null_string);  // fixed length: spaces
    } else if (!(type & INPUT_BIT_FIELD)) {
      int32_t bits = int32_t(type & INPUT_SIZE_MASK);
      int32_t bytes = (type & INPUT_FLOAT) ? (bits == 32 ? 4 : bits == 256 ? 10 : 8) : (bits > 64 ? 8 : bits / 8);
      memset(input_targets[i], 0, size_t(bytes));
    }
  }
}

bool kbd_input_check(const InputLine *edit) {
  uint8_t field[INPUT_LINE_MAX];
  int32_t field_length = 0, target = 0;
  int32_t quote = 0;  // 0 none, 1 inside quotes, 2 after the closing quote
  bool field_start = true;
  for (int32_t i = 0; i < edit->line_length; i++) {
    uint8_t c = edit->line[i];
    if (!edit->line_mode && c == ',' && quote != 1) {
      if (++target >= edit->count) return false;  // more fields than targets
      quote = 0;
      field_length = 0;
      field_start = true;
      continue;
    }
    if (!edit->line_mode && c == '"' && ((field_start && quote == 0) || quote == 1)) {
      quote++;
      field_start = false;
      continue;
    }
    if (quote == 2) return false;  // only a comma may follow the closing quote
    field[field_length++] = c;
    field_start = false;
  }
  // Earlier fields were stored when they were last typed.
  return kbd_input_field(target, field, field_length);
}

int32_t kbd_input_settle(InputLine *edit) {
  int32_t taken = 0;
  // The empty line is checked too: that stores the erased field's empty value.
  while (!kbd_input_check(edit) && edit->line_length > 0) {
    edit->line_length--;
    taken++;
  }
  memcpy(edit->accepted, edit->line, size_t(edit->line_length));
  edit->accepted_length = edit->line_length;
  return taken;
}

bool kbd_input_owed_space(InputLine *edit) {
  if (edit->tab_owed <= 0) return false;
  edit->tab_owed--;
  return true;
}

InputKeyAction kbd_input_key(InputLine *edit, uint8_t key) {
  switch (key) {
    case 7: return INPUT_KEY_BELL;
    case 8:
      if (edit->line_length == 0) return INPUT_KEY_IGNORED;
      edit->line_length--;
      return INPUT_KEY_TAKEN_BACK;
    case 9:
      edit->tab_owed = 8 - edit->accepted_length % 8;
      return INPUT_KEY_IGNORED;
    case 10: case 11: case 12: case 28: case 29: case 30: case 31: return INPUT_KEY_IGNORED;
    case 13: return INPUT_KEY_ENTER;
    default:
      if (edit->accepted_length > INPUT_ACCEPTED_MAX) return INPUT_KEY_IGNORED;
      memcpy(edit->line, edit->accepted, size_t(edit->accepted_length));
      edit->line[edit->accepted_length] = key;
      edit->line_length = edit->accepted_length + 1;
      return INPUT_KEY_APPENDED;
  }
}
