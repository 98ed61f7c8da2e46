// A web page as a visitor's browser takes it: headless Chromium loads it,
// runs whatever it would run, and hands back its DOM or a picture of it;
// html5lib (tests/web_page_check.py) reads what it is made of.
#pragma once

#include <string>
#include <vector>

struct WebBrowser {
    std::string python;  // a python3 that has html5lib
    std::string skip;    // why the pages cannot be checked here ("" when they can)
};
// Looks for Chromium that starts here (a page loaded in `scratch`) and for
// a python3 with html5lib.
WebBrowser FindWebBrowser(const std::string& scratch);

// What tests/web_page_check.py is to find in a page.
struct ExpectedPage {
    std::string title;
    std::vector<std::string> names;  // the table's, in order
    int columns;
    std::vector<std::string> labels = {};  // the chart's, when more than "rank. name"
};

// Runs the check on a file (with `valid`, the parser must report no error);
// "" when all is as expected, else what is wrong.
std::string CheckPage(const WebBrowser& browser, const std::string& file, const ExpectedPage& expected, bool valid);

// The DOM of the page once Chromium has loaded it (and run what it would).
std::string DumpDom(const std::string& file, const std::string& scratch);
// A picture of the page in a window `width` pixels wide; false when none came.
bool Screenshot(const std::string& file, const std::string& png, int width, int height, const std::string& scratch);
// Keeps a copy of a picture or a page where SKARNVLD_WEB_SHOTS names a
// folder, for a person to look at.
void KeepForEyes(const std::string& file, const std::string& name);
