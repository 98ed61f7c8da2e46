// The board's signing key: made once by keygen, kept owner-only in the game
// directory, never printed.  Only the public half is shown, for the hub.
#pragma once

#include <string>

#include "league/league_file.h"
#include "league/packet.h"

struct KeyPair {
    SecretKey secret{};
    PublicKey publicKey{};
};

// Starts libsodium; false when it cannot.
bool StartCrypto();
// Makes a new key pair in gameDir/SKARNVLD.KEY (0600); refuses to replace
// one that is there.  Returns the public key.
PublicKey MakeKeyFile(const std::string& gameDir);
KeyPair ReadKeyFile(const std::string& gameDir);
