// FidoNet addresses (zone:net/node.point) and where a Binkley-style
// outbound keeps the mail for one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct FtnAddress {
    int zone = 0, net = 0, node = 0, point = 0;
    bool operator==(const FtnAddress&) const = default;
};

// "2:250/1" or "2:250/1.7"; nothing else (no domain, no leading zeros,
// every part within 0..32767, the zone from 1).
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
std::string AddressText(const FtnAddress& address);
// The address as a word of a file name: "2-250-1-0".
std::string AddressWord(const FtnAddress& address);

// The mailer's outbound file for an address, without its extension:
// outbound/NNNNnnnn (net and node in four hex digits each), in
// outbound.ZZZ for a zone other than the default one, and for a point
// outbound/NNNNnnnn.pnt/0000PPPP.  Add ".flo" for the attach list, ".bsy"
// for the busy flag.
std::string OutboundBase(const std::string& outbound, int defaultZone, const FtnAddress& address);
// The folder that holds it (made by the caller when missing).
std::string OutboundFolder(const std::string& outbound, int defaultZone, const FtnAddress& address);
