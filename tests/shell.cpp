#include "tests/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

bool OpenCallerWindow(const std::string& tmux, const std::string& dir, const std::string& session, int& toScreen,
                      int& fromKeys) {
    const std::string screen = dir + "/to-screen", keys = dir + "/from-keys";
    if (mkfifo(screen.c_str(), 0600) != 0 || mkfifo(keys.c_str(), 0600) != 0) return false;
    Output(tmux + " new-session -d -s " + session + " -x 80 -y 25 -n caller " +
           Quote("stty raw -echo; cat " + Quote(screen) + " & exec cat > " + Quote(keys)) +
           " \\; set -g remain-on-exit on");
    fromKeys = open(keys.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fromKeys < 0) return false;
    // The screen's end opens once the window reads it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (toScreen < 0 && std::chrono::steady_clock::now() < end) {
        toScreen = open(screen.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (toScreen < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (toScreen < 0) return false;
    fcntl(toScreen, F_SETFL, 0);
    return true;
}
