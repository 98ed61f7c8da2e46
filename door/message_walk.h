// How a text-library message is read: the one walk over its bytes that the
// door's ShowMessage, the setup program's preview and slbc --show share, so
// the three can never read a message three ways.
//
// A message is CP437 text with commands.  ESC starts a command of fixed
// length: ESC F c (foreground), ESC B c (background), ESC J n (move right n
// cells), ESC P r c (position, row and column counted from 1).  A colour byte
// '0' stands for 0 (a zero byte cannot travel); foreground 16 clears the
// window.  ESC before any other byte is dropped and that byte shows as text;
// a command cut off by the end of the message ends the message.  "@...@" is
// a field, filled with a session value (FillField); a lone "@" is text.
//
// Only the standard library: the text-library compiler uses it at build time.
#pragma once

#include <string>
#include <string_view>

// What a message asks for, in its order.  Text comes in runs: each run ends
// at a command or a field, and the byte after a dropped ESC starts a new one.
struct MessageSteps {
    virtual ~MessageSteps() = default;
    virtual void Text(std::string_view text) = 0;  // at the cursor; CR and LF included
    virtual void Foreground(int colour) = 0;
    virtual void Background(int colour) = 0;
    virtual void MoveRight(int cells) = 0;
    virtual void Position(int row, int col) = 0;
    virtual void Field(std::string_view field) = 0;  // from "@" to "@", both included
};

void WalkMessage(std::string_view message, MessageSteps& steps);

// The values a field may show.
struct FieldValues {
    std::string GameTitle, Version, Notice, BbsType, Comment, Adj, BbsName, SysopName, BaseName;
};

// The keywords of a field, in the order they are tested: the first found
// names the value.
inline constexpr const char* FieldKeywords[] = {
    "GAMENAME", "VERSION", "COPYRIGHT", "BBSTYPE", "COMMENT", "ADJ", "BBS", "SYSOP", "FN",
};

// The field's first keyword, or nullptr.
const char* FieldKeyword(std::string_view field);

// The text a field shows: its value left-aligned, or centred ("~"), in the
// field's width and cut at its end; ADJ is exactly as wide as its digits.
std::string FillField(std::string_view field, const FieldValues& values);
