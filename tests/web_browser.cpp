/*
 * Builds shell commands that run headless Chromium and a Python page checker, and judges them by
 * what they print or leave on disk. FindWebBrowser comes first: it loads a probe page through
 * DumpDom and picks the interpreter that CheckPage needs, or gives a reason to skip. Chromium's
 * profile and home lie in the scratch folder, which the caller must have made, since nothing here
 * creates it.
 */
#include "tests/web_browser.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/shell.h"

namespace {

// Chromium as a test runs it: nothing fetched, nothing kept but in the
// scratch folder; the sandbox needs a user of its own, which root is not.
// The test program's clock (libfaketime) is not Chromium's business.
std::string Chromium(const std::string& scratch) {
    // This is only the front of a command; callers add the mode and the page. The timeout ends a
    // browser that hangs after 120 seconds, so the tests go on.
    std::string command = "env -u LD_PRELOAD -u FAKETIME HOME=" + Quote(scratch) +
                          " timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --hide-scrollbars --user-data-dir=" +
                          Quote(scratch + "/chromium");
    if (::geteuid() == 0) command += " --no-sandbox";
    return command;
}

std::string FileUrl(const std::string& file) { return "file://" + file; }

}  // namespace

WebBrowser FindWebBrowser(const std::string& scratch) {
    WebBrowser browser;
    if (!Installed("chromium")) {
        browser.skip = "no chromium (Debian's chromium package) to load the page in";
        return browser;
    }
    // Its sandbox needs what a container may not give an ordinary user.
    const std::string probe = scratch + "/probe.html";
    // The paragraph is left open on purpose. The "</p>" looked for next can only come from
    // Chromium's parsed DOM, not from the source echoed back.
    std::ofstream(probe) << "<!DOCTYPE html><title>probe</title><p>probe";
    if (DumpDom(probe, scratch).find("<p>probe</p>") == std::string::npos) {
        browser.skip = "chromium does not start here (its sandbox, or no display libraries)";
        return browser;
    }
    // Debian's html5lib is for Debian's python3, which another on PATH may hide.
    for (const char* python : {"/usr/bin/python3", "python3"})
        if (std::system((std::string(python) + " -c 'import html5lib' >/dev/null 2>&1").c_str()) == 0) {
            browser.python = python;
            return browser;
        }
    browser.skip = "no python3 with html5lib (Debian's python3-html5lib) to parse the page with";
    return browser;
}

std::string CheckPage(const WebBrowser& browser, const std::string& file, const ExpectedPage& expected, bool valid) {
    const std::string wanted = file + ".expected.json";
    // The stream is a temporary and closes with this statement, so the file is complete before the
    // checker reads it. dump() throws on text that is not UTF-8, so names must be converted before
    // they come here.
    std::ofstream(wanted) << nlohmann::json{{"title", expected.title},
                                            {"names", expected.names},
                                            {"columns", expected.columns},
                                            {"labels", expected.labels}}
                                 .dump();
    const std::string command = browser.python + " " + Quote(std::string(SOURCE_DIR) + "/tests/web_page_check.py") + " " +
                                Quote(file) + " " + Quote(wanted) + (valid ? " --valid" : "") + " 2>&1; echo \"exit $?\"";
    // The shell prints the exit status last, so a pass is exactly "exit 0\n". A complaint with
    // status 1 comes back whole, as does anything printed along with status 0.
    const std::string out = Output(command);
    return out == "exit 0\n" ? "" : out;
}

std::string DumpDom(const std::string& file, const std::string& scratch) {
    // Chromium's own messages and exit status are dropped; after a failed start the result merely
    // lacks the page, so callers search it for text they expect.
    return Output(Chromium(scratch) + " --dump-dom " + Quote(FileUrl(file)) + " 2>/dev/null");
}

bool Screenshot(const std::string& file, const std::string& png, int width, int height, const std::string& scratch) {
    ::unlink(png.c_str());
    // Any older picture is gone by now, so a file found afterwards is from this run. Its PNG
    // signature decides, not the exit status; a missing file or one under 8 bytes fails the read.
    Output(Chromium(scratch) + " --window-size=" + std::to_string(width) + "," + std::to_string(height) +
           " --screenshot=" + Quote(png) + " " + Quote(FileUrl(file)) + " >/dev/null 2>&1");
    std::ifstream in(png, std::ios::binary);
    char signature[8] = {};
    in.read(signature, sizeof signature);
    return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

void KeepForEyes(const std::string& file, const std::string& name) {
    // Unset or empty, the variable turns this into a no-op; a copy that fails is not reported
    // either.
    const char* shots = std::getenv("SKARNVLD_WEB_SHOTS");
    if (shots && *shots) Output("cp " + Quote(file) + " " + Quote(std::string(shots) + "/" + name));
}
