// The look the game's web pages share: one self-contained HTML5 document
// (inline style, no script, no file beside it to fetch), the bulletins'
// colours on the PC's black, and a bar chart of the top scores.  Texts
// handed in here are HTML already (platform/html_text.h).
#pragma once

#include <string>
#include <vector>

#include "game/player_record.h"

// The document up to the start of its content: doctype, the head (the
// title, the viewport of a phone, a policy that lets nothing run or load,
// the style) and the opening of the body.
std::string WebPageStart(const std::string& title);
// The closing of the body and the document.
std::string WebPageEnd();

// One bar of the chart: what it is labelled with and the amount it stands for.
struct WebBar {
    std::string label;  // HTML
    std::string score;  // HTML, the amount as shown
    Money amount = 0;
};
// The bars, longest first, each scaled to the first.  Every label and score
// is text of the page, so a text browser or a screen reader reads the chart
// as a list; the bars themselves are inline SVG hidden from them.
std::string WebBarChart(const std::string& caption, const std::vector<WebBar>& bars);
