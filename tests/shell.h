// The shell as the end-to-end tests use it: to drive tmux and to ask what is
// installed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// A word the shell takes as it stands, whatever it holds.
inline std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What the command writes on its standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline bool Installed(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A caller's window in tmux (`tmux` is the command with its server option):
// a plain terminal in window "caller" of a new session that shows what is
// written to toScreen and hands over on fromKeys what is typed in it.  False
// when the window did not start.
bool OpenCallerWindow(const std::string& tmux, const std::string& dir, const std::string& session, int& toScreen,
                      int& fromKeys);
