#include "game/web_layout.h"

#include <algorithm>

namespace {

// The PC's colours as the bulletins use them.  The bulletins' dark red (the
// day last played) is the bright one here: on black the dark one is too
// faint to read on a screen in daylight.
constexpr const char* Style =
    ":root{color-scheme:dark}"
    "*{box-sizing:border-box}"
    "body{margin:0;padding:1rem;background:#000;color:#AAAAAA;"
    "font:16px/1.4 \"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,Consolas,monospace}"
    "main{max-width:52rem;margin:0 auto}"
    "h1{color:#FFFFFF;font-size:1.2rem;text-align:center;margin:0;padding-bottom:.4rem;"
    "border-bottom:3px double #AA00AA}"
    ".heading{color:#FFFF55;text-align:center;margin:.4rem 0}"
    ".champions{margin:0 0 1rem;padding:.4rem 0;border-top:1px solid #AA00AA;border-bottom:3px double #AA00AA}"
    ".champions p{margin:.2rem 0;text-align:center}"
    ".title{color:#FFFF55}.word{color:#FF5555}.who{color:#55FFFF;overflow-wrap:anywhere}"
    "figure{margin:0 0 1rem}"
    "figcaption{color:#00AAAA;margin-bottom:.3rem}"
    ".bar{margin:.3rem 0}"
    ".bar-text{display:flex;justify-content:space-between;gap:.6rem}"
    ".bar-label{color:#55FFFF;overflow-wrap:anywhere;min-width:0}"
    ".bar-score{color:#FFFFFF;white-space:nowrap}"
    ".bar svg{display:block;width:100%;height:.7rem}"
    "table{width:100%;border-collapse:collapse}"
    "caption{color:#00AAAA;text-align:left;margin-bottom:.3rem}"
    "th{color:#00AAAA;font-weight:normal;text-align:left;vertical-align:bottom;"
    "padding:.2rem .4rem;border-top:3px double #AA00AA;border-bottom:3px double #AA00AA}"
    "td{padding:.2rem .4rem;vertical-align:top}"
    "tbody tr:last-child td{border-bottom:3px solid #AA00AA}"
    ".num{text-align:right}"
    "td.rank{color:#FFFFFF}td.name{color:#55FFFF;overflow-wrap:anywhere}"
    "td.score{color:#FFFFFF;white-space:nowrap}td.board{color:#55FF55;overflow-wrap:anywhere}"
    "td.last{color:#FF5555}td.days{color:#FFFF55}"
    ".empty{text-align:center}"
    "footer{margin-top:1rem;font-size:.85rem;color:#AAAAAA;text-align:center}"
    "@media (max-width:30rem){body{padding:.5rem;font-size:13px}th,td{padding:.15rem .2rem}}";

// Bars are drawn on a scale of this many units, so a bar's length is a
// whole number however the SVG is stretched to the width of the screen.
constexpr long BarScale = 1000;

constexpr const char* BarColour = "#55FFFF";
constexpr const char* FirstBarColour = "#FFFF55";

long BarLength(Money amount, Money longest) {
    if (amount <= 0 || longest <= 0) return 0;
    // In long double: an amount near the top of Money must not overflow.
    const long double share = static_cast<long double>(amount) / static_cast<long double>(longest);
    return std::clamp(static_cast<long>(share * BarScale + 0.5L), 1L, BarScale);
}

}  // namespace

std::string WebPageStart(const std::string& title) {
    std::string page =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        // Nothing on the page may run or load anything, whatever a name holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
        "<meta name=\"color-scheme\" content=\"dark\">\n"
        "<title>";
    page += title;
    page += "</title>\n<style>";
    page += Style;
    page += "</style>\n</head>\n<body>\n<main>\n";
    return page;
}

std::string WebPageEnd() { return "</main>\n</body>\n</html>\n"; }

std::string WebBarChart(const std::string& caption, const std::vector<WebBar>& bars) {
    if (bars.empty()) return "";
    const Money longest = bars.front().amount;
    std::string chart = "<figure>\n<figcaption>" + caption + "</figcaption>\n";
    bool first = true;
    for (const WebBar& bar : bars) {
        // The blank between label and score is nothing in the flex row,
        // and keeps them apart in a text browser.
        chart += "<div class=\"bar\"><div class=\"bar-text\"><span class=\"bar-label\">" + bar.label +
                 "</span> <span class=\"bar-score\">" + bar.score + "</span></div>";
        chart += "<svg viewBox=\"0 0 " + std::to_string(BarScale) +
                 " 10\" preserveAspectRatio=\"none\" aria-hidden=\"true\" focusable=\"false\">"
                 "<rect width=\"" + std::to_string(BarLength(bar.amount, longest)) + "\" height=\"10\" fill=\"" +
                 (first ? FirstBarColour : BarColour) + "\"/></svg></div>\n";
        first = false;
    }
    chart += "</figure>\n";
    return chart;
}
