#include "league/ftn_address.h"

#include <cstdio>

namespace {

constexpr int Largest = 32767;

// A decimal number without sign or leading zeros, up to Largest.
bool TakeNumber(std::string_view& text, int& value) {
    size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    if (n == 0 || n > 5 || (n > 1 && text[0] == '0')) return false;
    value = 0;
    for (size_t i = 0; i < n; ++i) value = value * 10 + (text[i] - '0');
    text.remove_prefix(n);
    return value <= Largest;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text[0] != c) return false;
    text.remove_prefix(1);
    return true;
}

std::string Hex(int value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*x", digits, value);
    return buffer;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
    FtnAddress a;
    if (!TakeNumber(text, a.zone) || a.zone < 1 || !TakeChar(text, ':') || !TakeNumber(text, a.net) ||
        !TakeChar(text, '/') || !TakeNumber(text, a.node))
        return std::nullopt;
    if (TakeChar(text, '.') && !TakeNumber(text, a.point)) return std::nullopt;
    if (!text.empty()) return std::nullopt;
    return a;
}

std::string AddressText(const FtnAddress& a) {
    std::string text = std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
    return a.point ? text + "." + std::to_string(a.point) : text;
}

std::string AddressWord(const FtnAddress& a) {
    return std::to_string(a.zone) + "-" + std::to_string(a.net) + "-" + std::to_string(a.node) + "-" +
           std::to_string(a.point);
}

std::string OutboundFolder(const std::string& outbound, int defaultZone, const FtnAddress& a) {
    std::string folder = a.zone == defaultZone ? outbound : outbound + "." + Hex(a.zone, 3);
    if (a.point) folder += "/" + Hex(a.net, 4) + Hex(a.node, 4) + ".pnt";
    return folder;
}

std::string OutboundBase(const std::string& outbound, int defaultZone, const FtnAddress& a) {
    std::string folder = OutboundFolder(outbound, defaultZone, a);
    return folder + "/" + (a.point ? "0000" + Hex(a.point, 4) : Hex(a.net, 4) + Hex(a.node, 4));
}
