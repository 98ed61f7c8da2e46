// Which of many names come again: by sorting hashes of the names rather
// than building a hash table of them, as boards and tables may hold
// hundreds of thousands.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A name as the door matches names: letter case does not count.
inline std::string MatchKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// For each of `count` keys (keyOf(i)), whether an earlier one is the same.
template <class KeyOf>
std::vector<bool> LaterRepeats(size_t count, KeyOf keyOf) {
    std::vector<std::pair<size_t, uint32_t>> hashes(count);
    for (size_t i = 0; i < count; ++i) hashes[i] = {std::hash<std::string>{}(keyOf(i)), static_cast<uint32_t>(i)};
    std::sort(hashes.begin(), hashes.end());
    std::vector<bool> repeated(count, false);
    for (size_t run = 0; run < count;) {
        size_t end = run + 1;
        while (end < count && hashes[end].first == hashes[run].first) ++end;
        // Equal hashes, in the order of the keys: each is compared with the
        // earlier ones of the run (a run longer than one is all but never).
        for (size_t i = run + 1; i < end; ++i)
            for (size_t j = run; j < i; ++j)
                if (!repeated[hashes[j].second] && keyOf(hashes[j].second) == keyOf(hashes[i].second)) {
                    repeated[hashes[i].second] = true;
                    break;
                }
        run = end;
    }
    return repeated;
}
