#include "door/command_words.h"

#include <string>

#include "door/config.h"

CommandWords FindCommandWords(std::string_view tail) {
    size_t first = tail.find_first_not_of(' ');
    const std::string words = first == std::string_view::npos ? "" : UpperCase(std::string(tail.substr(first)));
    auto has = [&](const char* word) { return words.find(word) != std::string::npos; };
    CommandWords found;
    found.setup = has("SETUP");
    found.edit = has("EDIT");
    found.local = has("LOCAL");
    found.fossil = has("FOSSIL");
    found.split = has("SPLIT");
    found.alias = has("ALIAS");
    found.question = words == "?";
    return found;
}
