#include "game/table.h"

#include <initializer_list>
#include <utility>

#include "door/output.h"
#include "door/session.h"
#include "game/deck.h"
#include "game/rounds.h"

namespace {

struct Piece {
    std::string text;
    int fg, bg;
};

std::string Code(int code) { return std::string(1, static_cast<char>(code)); }
std::string Blanks(int count) { return std::string(static_cast<size_t>(count), ' '); }

// A row from column 1: the first piece placed, the rest at the cursor.
void DrawRow(int row, std::initializer_list<Piece> pieces) {
    bool first = true;
    for (const Piece& p : pieces) {
        if (first) PrintText(row, 1, p.fg, p.bg, p.text);
        else PrintText(AtCursor, AtCursor, p.fg, p.bg, p.text);
        first = false;
    }
}

const Piece Border{Code(Glyph::Shade), Colour::LightMagenta, Colour::Black};

// Columns 35 to 80 of the plain rows: the spare column and the card panel, empty.
void EmptyPanels() {
    for (const Piece& p : {Border, Piece{Blanks(9), Colour::Grey, Colour::Black}, Border,
                           Piece{Blanks(35), Colour::Grey, Colour::Black}}) {
        PrintText(AtCursor, AtCursor, p.fg, p.bg, p.text);
    }
}

void BandRow(int row, int code) {
    DrawRow(row, {Border, {Repeat(code, 33), Colour::Magenta, Colour::Black}});
    EmptyPanels();
}

void LabelRow(int row, std::initializer_list<Piece> pieces) {
    DrawRow(row, pieces);
    EmptyPanels();
}

// "[" letter "]" word, for the key legends.
void Legend(std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [letter, word] : keys) {
        for (const Piece& p :
             {Piece{"[", Colour::Magenta, Colour::Black}, Piece{letter, Colour::Yellow, Colour::Black},
              Piece{"]", Colour::Magenta, Colour::Black}, Piece{word, Colour::LightMagenta, Colour::Black}}) {
            PrintText(AtCursor, AtCursor, p.fg, p.bg, p.text);
        }
    }
}

std::string ValueText(int value) {
    switch (value) {
        case 14: return "A";
        case 13: return "K";
        case 12: return "Q";
        case 11: return "J";
        default: return std::to_string(value);
    }
}

std::string Digits(uint64_t n) { return std::to_string(n); }

void ShowMoney(int row, Money amount) { PrintText(row, 18, Colour::Black, Colour::Grey, MoneyField(amount)); }

}  // namespace

std::string MoneyText(Money amount) {
    // The magnitude as unsigned, so that the most negative amount has one too.
    uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
    std::string text = (amount < 0 ? "-" : "") + Digits(magnitude / MoneyPerPoint);
    if (uint64_t fraction = magnitude % MoneyPerPoint) {
        std::string digits = Digits(fraction + MoneyPerPoint).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::string MoneyField(Money amount) {
    constexpr size_t width = 16;
    std::string plain = MoneyText(amount);
    std::string whole = plain.substr(0, plain.find('.'));
    bool negative = !whole.empty() && whole[0] == '-';
    std::string digits = negative ? whole.substr(1) : whole;
    std::string shown = (negative ? "-" : "") + FormatThousands(digits) + plain.substr(whole.size());
    // Too long with separators (13 digits or more): the plain number, and
    // without its fraction if even that does not fit.  The whole points of
    // any amount fit in 16 columns.
    if (shown.size() > width) shown = plain;
    if (shown.size() > width) shown = whole;
    return Blanks(static_cast<int>(width - shown.size())) + shown;
}

void DrawCardTable() {
    PrintText(1, 1, ClearWindow, Colour::Black, "");
    const std::string crest = Code(Glyph::Shade) + "  " + Code(Glyph::Block);
    DrawRow(1, {{Code(Glyph::Block) + Repeat(Glyph::UpperHalf, 33) + Code(Glyph::Block) + Repeat(Glyph::UpperHalf, 9) +
                     Code(Glyph::Block) + Repeat(Glyph::UpperHalf, 35),
                 Colour::Magenta, Colour::Black}});
    DrawRow(2, {{Code(Glyph::Shade) + Blanks(4), Colour::LightMagenta, Colour::Black},
                {"The ", Colour::White, Colour::Black},
                {"Skarnvolden ", Colour::LightRed, Colour::Black},
                {"Card Game    ", Colour::Yellow, Colour::Black},
                Border,
                {Repeat(Glyph::Horizontal1, 9), Colour::Magenta, Colour::Black},
                {crest, Colour::LightMagenta, Colour::Black},
                {Repeat(Glyph::UpperHalf, 29), Colour::LightMagenta, Colour::Magenta},
                {Code(Glyph::Block), Colour::LightMagenta, Colour::Black},
                {Blanks(2), Colour::Grey, Colour::Black}});
    DrawRow(3, {Border,
                {Repeat(Glyph::TopTee2, 33), Colour::Magenta, Colour::Black},
                {Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                {"Swap    ", Colour::White, Colour::Black},
                {crest, Colour::LightMagenta, Colour::Black},
                {Blanks(5), Colour::LightMagenta, Colour::Magenta},
                {"C A R D   T A B L E     ", Colour::Yellow, Colour::Magenta},
                {Code(Glyph::Block), Colour::LightMagenta, Colour::Black},
                {Blanks(2), Colour::Grey, Colour::Black}});
    DrawRow(4, {Border,
                {Repeat(Glyph::BottomTee2, 33), Colour::Magenta, Colour::Black},
                {Code(Glyph::Shade) + Blanks(3), Colour::LightMagenta, Colour::Black},
                {"Cards ", Colour::White, Colour::Black},
                {crest, Colour::LightMagenta, Colour::Black},
                {Repeat(Glyph::LowerHalf, 29), Colour::LightMagenta, Colour::Magenta},
                {Code(Glyph::Block), Colour::LightMagenta, Colour::Black},
                {Blanks(2), Colour::Grey, Colour::Black}});
    DrawRow(5, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                {"Name:", Colour::Yellow, Colour::Black},
                {Blanks(27), Colour::Grey, Colour::Black},
                Border,
                {Repeat(Glyph::Horizontal1, 9), Colour::Magenta, Colour::Black},
                Border,
                {Repeat(Glyph::Horizontal1, 35), Colour::Magenta, Colour::Black}});
    LabelRow(6, {Border, {Blanks(33), Colour::Grey, Colour::Black}});
    LabelRow(7, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                 {"Playing Day:", Colour::Yellow, Colour::Black},
                 {Blanks(20), Colour::Grey, Colour::Black}});
    BandRow(8, Glyph::TopTee2);
    BandRow(9, Glyph::BottomTee2);
    LabelRow(10, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                  {"Time In:", Colour::Yellow, Colour::Black},
                  {Blanks(7), Colour::Grey, Colour::Black},
                  {"Time Out:", Colour::Yellow, Colour::Black},
                  {Blanks(8), Colour::Grey, Colour::Black}});
    BandRow(11, Glyph::TopTee2);
    BandRow(12, Glyph::BottomTee2);
    LabelRow(13, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                  {"Times Played    :", Colour::Yellow, Colour::Black},
                  {Blanks(15), Colour::Grey, Colour::Black}});
    LabelRow(14, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                  {"Playing Round # :", Colour::Yellow, Colour::Black},
                  {Blanks(15), Colour::Grey, Colour::Black}});
    BandRow(15, Glyph::TopTee2);
    BandRow(16, Glyph::BottomTee2);
    DrawRow(17, {Border,
                 {Blanks(33), Colour::Grey, Colour::Black},
                 Border,
                 {Repeat(Glyph::Horizontal1, 9), Colour::Magenta, Colour::Black},
                 Border,
                 {Repeat(Glyph::Horizontal1, 35), Colour::Magenta, Colour::Black}});
    DrawRow(18, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                 {"Play Account : ", Colour::Yellow, Colour::Black},
                 {Blanks(16), Colour::Yellow, Colour::Grey},
                 {" ", Colour::Grey, Colour::Black},
                 {Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                 {"Swap    ", Colour::White, Colour::Black},
                 Border,
                 {Blanks(35), Colour::Grey, Colour::Black}});
    DrawRow(19, {Border,
                 {Blanks(33), Colour::Grey, Colour::Black},
                 {Code(Glyph::Shade) + Blanks(3), Colour::LightMagenta, Colour::Black},
                 {"Cards ", Colour::White, Colour::Black},
                 {Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black}});
    Legend({{"C", "hange "}, {"L", "ower "}, {"H", "igher "}, {"I", "Help"}});
    DrawRow(20, {{Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black},
                 {"Bank Account : ", Colour::Yellow, Colour::Black},
                 {Blanks(16), Colour::Yellow, Colour::Grey},
                 {" ", Colour::Grey, Colour::Black},
                 Border,
                 {Repeat(Glyph::Horizontal1, 9), Colour::Magenta, Colour::Black},
                 {Code(Glyph::Shade) + " ", Colour::LightMagenta, Colour::Black}});
    Legend({{"R", "edraw   "}, {"Q", "uit   "}, {"A", "Color/Mono"}});
    DrawRow(21, {{Code(Glyph::Block) + Repeat(Glyph::LowerHalf, 33) + Code(Glyph::Block) + Repeat(Glyph::LowerHalf, 9) +
                      Code(Glyph::Block) + Repeat(Glyph::LowerHalf, 35),
                  Colour::Magenta, Colour::Black}});
    DrawRow(22, {{Repeat(Glyph::Shade, 80), Colour::Magenta, Colour::Black}});
    DrawRow(23, {{Repeat(Glyph::UpperHalf, 80), Colour::Magenta, Colour::Black}});
}

void DrawCardFace(int slot) {
    const Card& card = Game.Deck[static_cast<size_t>(slot)];
    const std::string v = ValueText(card.Value);
    const std::string s = Code(card.Suit);
    const int r = Game.SlotRow[static_cast<size_t>(slot)], c = Game.SlotColumn[static_cast<size_t>(slot)];
    // The value fills two columns only for the ten, which takes a blank from
    // its neighbours.
    const std::string lines[3] = {v + s + Blanks(4 - static_cast<int>(v.size())), "  " + s + "  ",
                                  Blanks(4 - static_cast<int>(v.size())) + s + v};
    for (int i = 0; i < 3; ++i) {
        PrintText(r + i, c, card.CardColour, Colour::Grey, lines[i]);
    }
}

void DrawCardBack(int slot) {
    const int r = Game.SlotRow[static_cast<size_t>(slot)], c = Game.SlotColumn[static_cast<size_t>(slot)];
    for (int i = 0; i < 3; ++i) {
        if (i == 0) PrintText(r, c, Colour::Red, Colour::Black, Repeat(Glyph::Shade, 5));
        else PrintText(r + i, c, Colour::Keep, Colour::Keep, Repeat(Glyph::Shade, 5));
    }
}

void ClearCards() {
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Black, "");
    for (int r : {6, 10, 14}) {
        for (int i = 0; i < 3; ++i) {
            if (i == 0) PrintText(r, 38, Colour::Red, Colour::Black, Blanks(5));
            else PrintText(r + i, 38, Colour::Keep, Colour::Keep, Blanks(5));
        }
    }
    ClearLines(6, 46, 16);
}

void ShowPlayAccount(Money playAccount) { ShowMoney(18, playAccount); }

void ShowBankAccount(Money monthlyScore) { ShowMoney(20, monthlyScore); }

Display::Mode ToggleColourMono(Display::Mode mode, CardDeck& deck) {
    const Display::Mode toggled = mode == Display::Colour ? Display::Mono : Display::Colour;
    const int red = toggled == Display::Mono ? Colour::Black : Colour::Red;
    for (size_t n = 1; n <= 52; ++n) {
        if (deck[n].Suit == Glyph::Heart || deck[n].Suit == Glyph::Diamond) deck[n].CardColour = red;
    }
    return toggled;
}

void ClearMessageRow() {
    PrintText(AtCursor, AtCursor, Colour::Keep, Colour::Black, "");
    ClearLines(18, 46, 18);
}
