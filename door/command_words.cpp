#include "door/command_words.h"

#include <algorithm>
#include <string>
#include <vector>

#include "door/config.h"

namespace {

// The tail's words, split at its blanks.  A word is a whole argument: a
// path such as /srv/bbs/credits/x holds the letters EDIT, not the word.
std::vector<std::string> TailWords(std::string_view tail) {
    std::vector<std::string> words;
    for (size_t at = 0; at < tail.size();) {
        const size_t start = tail.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(tail.find(' ', start), tail.size());
        words.push_back(UpperCase(tail.substr(start, end - start)));
        at = end;
    }
    return words;
}

}  // namespace

CommandWords FindCommandWords(std::string_view tail) {
    const std::vector<std::string> words = TailWords(tail);
    auto has = [&](std::string_view word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    CommandWords found;
    found.setup = has("SETUP");
    found.edit = has("EDIT");
    found.local = has("LOCAL");
    found.fossil = has("FOSSIL");
    found.split = has("SPLIT");
    found.alias = has("ALIAS");
    // Blanks before it aside: "? " is no call for help.
    const size_t first = tail.find_first_not_of(' ');
    found.question = first != std::string_view::npos && tail.substr(first) == "?";
    return found;
}
