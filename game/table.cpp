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
        else PrintText(-1, -1, p.fg, p.bg, p.text);
        first = false;
    }
}

const Piece Border{Code(177), 13, 0};

// Columns 35 to 80 of the plain rows: the spare column and the card panel, empty.
void EmptyPanels() {
    for (const Piece& p : {Border, Piece{Blanks(9), 7, 0}, Border, Piece{Blanks(35), 7, 0}}) {
        PrintText(-1, -1, p.fg, p.bg, p.text);
    }
}

void BandRow(int row, int code) {
    DrawRow(row, {Border, {Repeat(code, 33), 5, 0}});
    EmptyPanels();
}

void LabelRow(int row, std::initializer_list<Piece> pieces) {
    DrawRow(row, pieces);
    EmptyPanels();
}

// "[" letter "]" word, for the key legends.
void Legend(std::initializer_list<std::pair<const char*, const char*>> keys) {
    for (const auto& [letter, word] : keys) {
        for (const Piece& p : {Piece{"[", 5, 0}, Piece{letter, 14, 0}, Piece{"]", 5, 0}, Piece{word, 13, 0}}) {
            PrintText(-1, -1, p.fg, p.bg, p.text);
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

void ShowMoney(int row, Money amount) {
    PrintText(row, 18, 0, 7, MoneyField(amount));
}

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
    PrintText(1, 1, ClearWindow, 0, "");
    const std::string crest = Code(177) + "  " + Code(219);
    DrawRow(1, {{Code(219) + Repeat(223, 33) + Code(219) + Repeat(223, 9) + Code(219) + Repeat(223, 35), 5, 0}});
    DrawRow(2, {{Code(177) + Blanks(4), 13, 0},
                {"The ", 15, 0},
                {"Skarnvolden ", 12, 0},
                {"Card Game    ", 14, 0},
                Border,
                {Repeat(196, 9), 5, 0},
                {crest, 13, 0},
                {Repeat(223, 29), 13, 5},
                {Code(219), 13, 0},
                {Blanks(2), 7, 0}});
    DrawRow(3, {Border,
                {Repeat(203, 33), 5, 0},
                {Code(177) + " ", 13, 0},
                {"Swap    ", 15, 0},
                {crest, 13, 0},
                {Blanks(5), 13, 5},
                {"C A R D   T A B L E     ", 14, 5},
                {Code(219), 13, 0},
                {Blanks(2), 7, 0}});
    DrawRow(4, {Border,
                {Repeat(202, 33), 5, 0},
                {Code(177) + Blanks(3), 13, 0},
                {"Cards ", 15, 0},
                {crest, 13, 0},
                {Repeat(220, 29), 13, 5},
                {Code(219), 13, 0},
                {Blanks(2), 7, 0}});
    DrawRow(5, {{Code(177) + " ", 13, 0},
                {"Name:", 14, 0},
                {Blanks(27), 7, 0},
                Border,
                {Repeat(196, 9), 5, 0},
                Border,
                {Repeat(196, 35), 5, 0}});
    LabelRow(6, {Border, {Blanks(33), 7, 0}});
    LabelRow(7, {{Code(177) + " ", 13, 0}, {"Playing Day:", 14, 0}, {Blanks(20), 7, 0}});
    BandRow(8, 203);
    BandRow(9, 202);
    LabelRow(10, {{Code(177) + " ", 13, 0},
                  {"Time In:", 14, 0},
                  {Blanks(7), 7, 0},
                  {"Time Out:", 14, 0},
                  {Blanks(8), 7, 0}});
    BandRow(11, 203);
    BandRow(12, 202);
    LabelRow(13, {{Code(177) + " ", 13, 0}, {"Times Played    :", 14, 0}, {Blanks(15), 7, 0}});
    LabelRow(14, {{Code(177) + " ", 13, 0}, {"Playing Round # :", 14, 0}, {Blanks(15), 7, 0}});
    BandRow(15, 203);
    BandRow(16, 202);
    DrawRow(17, {Border, {Blanks(33), 7, 0}, Border, {Repeat(196, 9), 5, 0}, Border, {Repeat(196, 35), 5, 0}});
    DrawRow(18, {{Code(177) + " ", 13, 0},
                 {"Play Account : ", 14, 0},
                 {Blanks(16), 14, 7},
                 {" ", 7, 0},
                 {Code(177) + " ", 13, 0},
                 {"Swap    ", 15, 0},
                 Border,
                 {Blanks(35), 7, 0}});
    DrawRow(19, {Border, {Blanks(33), 7, 0}, {Code(177) + Blanks(3), 13, 0}, {"Cards ", 15, 0}, {Code(177) + " ", 13, 0}});
    Legend({{"C", "hange "}, {"L", "ower "}, {"H", "igher "}, {"I", "Help"}});
    DrawRow(20, {{Code(177) + " ", 13, 0},
                 {"Bank Account : ", 14, 0},
                 {Blanks(16), 14, 7},
                 {" ", 7, 0},
                 Border,
                 {Repeat(196, 9), 5, 0},
                 {Code(177) + " ", 13, 0}});
    Legend({{"R", "edraw   "}, {"Q", "uit   "}, {"A", "Color/Mono"}});
    DrawRow(21, {{Code(219) + Repeat(220, 33) + Code(219) + Repeat(220, 9) + Code(219) + Repeat(220, 35), 5, 0}});
    DrawRow(22, {{Repeat(177, 80), 5, 0}});
    DrawRow(23, {{Repeat(223, 80), 5, 0}});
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
        PrintText(r + i, c, card.CardColour, 7, lines[i]);
    }
}

void DrawCardBack(int slot) {
    const int r = Game.SlotRow[static_cast<size_t>(slot)], c = Game.SlotColumn[static_cast<size_t>(slot)];
    for (int i = 0; i < 3; ++i) {
        if (i == 0) PrintText(r, c, 4, 0, Repeat(177, 5));
        else PrintText(r + i, c, -1, -1, Repeat(177, 5));
    }
}

void ClearCards() {
    PrintText(-1, -1, -1, 0, "");
    for (int r : {6, 10, 14}) {
        for (int i = 0; i < 3; ++i) {
            if (i == 0) PrintText(r, 38, 4, 0, Blanks(5));
            else PrintText(r + i, 38, -1, -1, Blanks(5));
        }
    }
    ClearLines(6, 46, 16);
}

void ShowPlayAccount(Money playAccount) { ShowMoney(18, playAccount); }

void ShowBankAccount(Money monthlyScore) { ShowMoney(20, monthlyScore); }

void ToggleColourMono() {
    int red;
    if (Session.DisplayMode == 1) {
        Session.DisplayMode = 2;
        red = 0;
    } else {
        Session.DisplayMode = 1;
        red = 4;
    }
    for (size_t n = 1; n <= 52; ++n) {
        if (Game.Deck[n].Suit == 3 || Game.Deck[n].Suit == 4) Game.Deck[n].CardColour = red;
    }
}

void ClearMessageRow() {
    PrintText(-1, -1, -1, 0, "");
    ClearLines(18, 46, 18);
}
