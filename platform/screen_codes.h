// The PC's 16 colours and the code-page 437 characters the screens are drawn
// with, by name: one table for the door, the game, the sysop's tools and the
// text-library compiler, whose sources name them the same way ("yellow",
// "uphalf").
#pragma once

// A text colour: foreground 0-15, background 0-7 (the upper eight are the
// bright ones).  Keep, where a colour is asked for, leaves it as it is.
namespace Colour {
enum Code : int {
    Keep = -1,
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    Grey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};
// The brightest foreground; backgrounds stop at Grey.
constexpr int LastForeground = White, LastBackground = Grey;
// The cell attribute of a foreground on a background, as the console and
// the PC's screen memory hold it.
constexpr int Attribute(int fg, int bg) { return bg << 4 | fg; }
}  // namespace Colour

// Code-page 437 characters by what they look like.  Frames: 1 a single line,
// 2 a double one; tees by the edge they stand on; 21 a double vertical
// meeting a single horizontal (12 the other way round).
namespace Glyph {
enum Code : int {
    Face = 1,
    Face2 = 2,
    Heart = 3,
    Diamond = 4,
    Club = 5,
    Spade = 6,
    ArrowUp = 24,
    ArrowDown = 25,
    LightShade = 176,
    Shade = 177,
    DarkShade = 178,
    Vertical1 = 179,
    RightTee1 = 180,
    RightTee12 = 181,
    RightTee21 = 182,
    TopRight21 = 183,
    RightTee2 = 185,
    Vertical2 = 186,
    TopRight2 = 187,
    BottomRight2 = 188,
    TopRight1 = 191,
    BottomLeft1 = 192,
    BottomTee1 = 193,
    TopTee1 = 194,
    LeftTee1 = 195,
    Horizontal1 = 196,
    Cross1 = 197,
    LeftTee12 = 198,
    LeftTee21 = 199,
    BottomLeft2 = 200,
    TopLeft2 = 201,
    BottomTee2 = 202,
    TopTee2 = 203,
    LeftTee2 = 204,
    Horizontal2 = 205,
    Cross2 = 206,
    BottomTee12 = 207,
    BottomTee21 = 208,
    TopTee12 = 209,
    TopTee21 = 210,
    TopLeft21 = 214,
    BottomRight1 = 217,
    TopLeft1 = 218,
    Block = 219,
    LowerHalf = 220,
    LeftHalf = 221,
    RightHalf = 222,
    UpperHalf = 223,
    Degree = 248,
    Dot = 250,
    Bullet = 254,
};
}  // namespace Glyph

// The names the text library's sources use.  The first name of a code is
// the one its decompiler writes.
struct NamedCode {
    const char* Name;
    int Value;
};

inline constexpr NamedCode ColourNames[] = {
    {"black", Colour::Black},
    {"blue", Colour::Blue},
    {"green", Colour::Green},
    {"cyan", Colour::Cyan},
    {"red", Colour::Red},
    {"magenta", Colour::Magenta},
    {"brown", Colour::Brown},
    {"grey", Colour::Grey},
    {"gray", Colour::Grey},
    {"darkgrey", Colour::DarkGrey},
    {"darkgray", Colour::DarkGrey},
    {"lightblue", Colour::LightBlue},
    {"lightgreen", Colour::LightGreen},
    {"lightcyan", Colour::LightCyan},
    {"lightred", Colour::LightRed},
    {"lightmagenta", Colour::LightMagenta},
    {"yellow", Colour::Yellow},
    {"white", Colour::White},
};

inline constexpr NamedCode GlyphNames[] = {
    {"face", Glyph::Face},
    {"face2", Glyph::Face2},
    {"heart", Glyph::Heart},
    {"diamond", Glyph::Diamond},
    {"club", Glyph::Club},
    {"spade", Glyph::Spade},
    {"light", Glyph::LightShade},
    {"shade", Glyph::Shade},
    {"dark", Glyph::DarkShade},
    {"block", Glyph::Block},
    {"lowhalf", Glyph::LowerHalf},
    {"lefthalf", Glyph::LeftHalf},
    {"righthalf", Glyph::RightHalf},
    {"uphalf", Glyph::UpperHalf},
    // single lines: horizontal, vertical, corners, tees (the side the tee
    // stands on: lt = left edge, rt = right edge, tt = top, bt = bottom), cross
    {"h1", Glyph::Horizontal1},
    {"v1", Glyph::Vertical1},
    {"tl1", Glyph::TopLeft1},
    {"tr1", Glyph::TopRight1},
    {"bl1", Glyph::BottomLeft1},
    {"br1", Glyph::BottomRight1},
    {"lt1", Glyph::LeftTee1},
    {"rt1", Glyph::RightTee1},
    {"tt1", Glyph::TopTee1},
    {"bt1", Glyph::BottomTee1},
    {"x1", Glyph::Cross1},
    // double lines, same scheme
    {"h2", Glyph::Horizontal2},
    {"v2", Glyph::Vertical2},
    {"tl2", Glyph::TopLeft2},
    {"tr2", Glyph::TopRight2},
    {"bl2", Glyph::BottomLeft2},
    {"br2", Glyph::BottomRight2},
    {"lt2", Glyph::LeftTee2},
    {"rt2", Glyph::RightTee2},
    {"tt2", Glyph::TopTee2},
    {"bt2", Glyph::BottomTee2},
    {"x2", Glyph::Cross2},
    // double frame meeting a single line: lt21 = double vertical with a single
    // branch; tt12 = double horizontal with a single stem
    {"lt21", Glyph::LeftTee21},
    {"rt21", Glyph::RightTee21},
    {"tt12", Glyph::TopTee12},
    {"bt12", Glyph::BottomTee12},
    // single frame meeting a double line
    {"lt12", Glyph::LeftTee12},
    {"rt12", Glyph::RightTee12},
    {"tt21", Glyph::TopTee21},
    {"bt21", Glyph::BottomTee21},
    {"dot", Glyph::Dot},
    {"bullet", Glyph::Bullet},
    {"degree", Glyph::Degree},
    {"lbrace", '{'},
    {"rbrace", '}'},
};
