// What the sysop's two forms, the setup program and the player data editor,
// share: a field's value drawn in its place, the help of the field being
// edited, and the move from field to field.  Fields are numbered from 1;
// rows and columns are the console's, from 1.
#pragma once

#include <string>
#include <vector>

// A line of a field's help text and where it stands.
struct HelpLine {
    int row, col;
    const char* text;
};

// The help area of a form: the rows it clears before a field's help.
struct HelpArea {
    int fromRow, toRow, col, width;
};

// text cut or padded with blanks to width.
std::string Padded(const std::string& text, int width);

// A field's value drawn in its place, exactly width cells.
void DrawFieldValue(int row, int col, int width, int attribute, const std::string& text);

// Clears the help area, then draws lines (none: the area is left clear).
void ShowFieldHelp(const HelpArea& area, int attribute, const std::vector<HelpLine>& lines = {});

// The field after n once key has left it: Enter and Down go to the next,
// Up to the one before, both round the ends; any other key stays at n.
int NextField(int n, int key, int count);
