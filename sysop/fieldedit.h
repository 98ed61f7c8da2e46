// The fixed-width field editor and the key read that the sysop tools share.
// Keys come back as numbers: an ordinary key as its code, an extended key as
// 256 + its scan code.
#pragma once

#include <string>

#include "platform/key_codes.h"

// The number an extended key comes back as.
constexpr int ExtendedCode(char scan) { return 256 + scan; }

// What the editor lets into a field.
enum class FieldKind {
    Any,     // every printable character
    Upper,   // every printable character, letters upper-cased
    Digits,  // the digits 0 to 9 only
};

// Waits (without using the processor) for one key of the local keyboard.
int WaitKey();

// The next FieldEdit starts with the cursor at this position of the field
// (1 = its first character) instead of at the start.
void SetEditStart(int position);

// Edits text, whose length is the field's width, in place at row, col of the
// local console, drawn in attribute.  Left, Right, Home, End, Insert (insert
// or overtype), Delete and Backspace edit; in a digits-only field typing
// steps over characters that are not digits (the hyphens of a date).  Ends on
// Enter, ESC and every other extended key, and returns that key.
int FieldEdit(std::string& text, int row, int col, int attribute, FieldKind kind);
