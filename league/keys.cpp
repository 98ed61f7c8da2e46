#include "league/keys.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/plain_files.h"

namespace {

std::string KeyPath(const std::string& gameDir) { return gameDir + "/" + SecretKeyFileName; }

// The key file holds the 32-byte seed, from which libsodium makes the pair.
constexpr const char* Prefix = "secret key = ";

}  // namespace

bool StartCrypto() { return sodium_init() >= 0; }

PublicKey MakeKeyFile(const std::string& gameDir) {
    const std::string path = KeyPath(gameDir);
    if (platform::PathExists(path))
        throw LeagueError(path + " is there already; a board keeps its key (move it away to make a new one)");
    unsigned char seed[crypto_sign_SEEDBYTES];
    randombytes_buf(seed, sizeof seed);
    KeyPair pair;
    crypto_sign_seed_keypair(pair.publicKey.data(), pair.secret.data(), seed);
    std::string text = std::string(Prefix) + HexText(seed, sizeof seed) + "\n";
    sodium_memzero(seed, sizeof seed);
    try {
        platform::CreateNewFile(path, text, 0600);
    } catch (const platform::FileError& e) {
        sodium_memzero(text.data(), text.size());
        throw LeagueError(e.what());
    }
    sodium_memzero(text.data(), text.size());
    sodium_memzero(pair.secret.data(), pair.secret.size());
    return pair.publicKey;
}

KeyPair ReadKeyFile(const std::string& gameDir) {
    const std::string path = KeyPath(gameDir);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        throw LeagueError(path + " is missing: make the board's key with skarnvld-league keygen");
    if (!S_ISREG(st.st_mode) || (st.st_mode & 077))
        throw LeagueError(path + " must be a file only its owner may read (chmod 600 " + path + ")");
    std::string text;
    try {
        text = platform::ReadRegularFile(path, 256);
    } catch (const platform::FileError& e) {
        throw LeagueError(e.what());
    }
    PublicKey seed{};
    std::string prefix = Prefix;
    bool ok = text.size() == prefix.size() + 65 && text.compare(0, prefix.size(), prefix) == 0 &&
              text.back() == '\n' && ParseKeyHex(text.substr(prefix.size(), 64), seed);
    sodium_memzero(text.data(), text.size());
    if (!ok) throw LeagueError(path + " is not a key made by skarnvld-league keygen");
    KeyPair pair;
    crypto_sign_seed_keypair(pair.publicKey.data(), pair.secret.data(), seed.data());
    sodium_memzero(seed.data(), seed.size());
    return pair;
}
