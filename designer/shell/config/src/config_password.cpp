// The two passwords of the configuration record, kept as salted
// PBKDF2-HMAC-SHA256 hashes.
#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <string>

#include "tg_config.h"

namespace tg {
namespace {

// Four bytes with no terminator, so the tag is copied and compared by sizeof and not as a C
// string.
constexpr char kBlockTag[4] = {'P', 'W', 'H', '1'};
constexpr std::uint8_t kAlgPbkdf2Sha256 = 1;
// Used for new hashes, and also accepted by IterationsAccepted when a stored hash is checked.
std::uint32_t g_iterations = kDefaultConfigHashIterations;

// Stored passwords are upper case and at most 8 characters.
std::string Normalise(const char* text) {
    // Null counts as empty. The cut comes before the upper-casing, so "abcdefghij" becomes
    // "ABCDEFGH".
    std::string s(text ? text : "");
    if (s.size() > 8) s.resize(8);
    if (!s.empty()) CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

char* PlainField(ConfigRecord& rec, ConfigPassword w) {
    return w == ConfigPassword::Edit ? rec.editPassword : rec.exitPassword;
}
const char* PlainField(const ConfigRecord& rec, ConfigPassword w) {
    return w == ConfigPassword::Edit ? rec.editPassword : rec.exitPassword;
}
ConfigPasswordHash& HashField(ConfigRecord& rec, ConfigPassword w) {
    return w == ConfigPassword::Edit ? rec.passwords.edit : rec.passwords.exit;
}
const ConfigPasswordHash& HashField(const ConfigRecord& rec, ConfigPassword w) {
    return w == ConfigPassword::Edit ? rec.passwords.edit : rec.passwords.exit;
}

std::string PlainText(const ConfigRecord& rec, ConfigPassword w) {
    const char* f = PlainField(rec, w);
    // The field may fill all 8 characters without a zero byte, so the length is bounded here. The
    // ninth byte is not part of the text.
    return std::string(f, strnlen(f, 8));
}

// An old-form password no typed word can match (a control character, or a
// letter not in the upper case every check compares): the field was never
// written by a program, for example zero bytes unscrambled.
bool PlainReadable(const std::string& plain) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    for (char c : plain)
        if (static_cast<unsigned char>(c) < 0x20) return false;
    return Normalise(plain.c_str()) == plain;
}

// Builds the hash in a local and assigns out only at the end, so a failure leaves out as it was.
bool MakeHash(const std::string& plain, ConfigPasswordHash& out) {
    ConfigPasswordHash h{};
    h.algorithm = kAlgPbkdf2Sha256;
    // The count is stored with the hash, so a check repeats the same derivation after the setting
    // changes.
    h.iterations = g_iterations;
    if (!SystemRandom(h.salt, sizeof h.salt)) return false;
    if (!Pbkdf2Sha256(plain.data(), plain.size(), h.salt, sizeof h.salt, h.iterations, h.key, sizeof h.key))
        return false;
    out = h;
    return true;
}

// A stored count is taken only when this program could have written it:
// the file decides how long a check runs otherwise.
bool IterationsAccepted(std::uint32_t n) {
    // The first test admits the current setting even outside the range, since
    // SetConfigHashIterations does not clamp.
    return n == g_iterations || (n >= kMinConfigHashIterations && n <= kMaxConfigHashIterations);
}

ConfigPasswordCheck HashCheck(const ConfigPasswordHash& h, const std::string& plain) {
    // Tested before any derivation, so a count such as 0xFFFFFFFF is refused at once.
    if (h.algorithm != kAlgPbkdf2Sha256 || !IterationsAccepted(h.iterations)) return ConfigPasswordCheck::Damaged;
    std::uint8_t key[32];
    if (!Pbkdf2Sha256(plain.data(), plain.size(), h.salt, sizeof h.salt, h.iterations, key, sizeof key))
        return ConfigPasswordCheck::NoMatch;
    std::uint8_t diff = 0;
    // Gathers the differences of all 32 bytes, so the time taken does not show where the first one
    // lies.
    for (std::size_t i = 0; i < sizeof key; ++i) diff |= static_cast<std::uint8_t>(key[i] ^ h.key[i]);
    return diff == 0 ? ConfigPasswordCheck::Match : ConfigPasswordCheck::NoMatch;
}

}  // namespace

// Derives outLen bytes through CNG. Returns false if the provider cannot be opened or the
// derivation fails.
bool Pbkdf2Sha256(const void* password, std::size_t passwordLen, const void* salt, std::size_t saltLen,
                  std::uint32_t iterations, std::uint8_t* out, std::size_t outLen) {
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    // An empty password still needs a valid buffer pointer.
    UCHAR empty = 0;
    PUCHAR pw = passwordLen ? static_cast<PUCHAR>(const_cast<void*>(password)) : &empty;
    NTSTATUS st = BCryptDeriveKeyPBKDF2(alg, pw, static_cast<ULONG>(passwordLen),
                                        static_cast<PUCHAR>(const_cast<void*>(salt)), static_cast<ULONG>(saltLen),
                                        iterations, out, static_cast<ULONG>(outLen), 0);
    // Closed before the status is looked at, so a failed derivation releases the handle too.
    BCryptCloseAlgorithmProvider(alg, 0);
    return BCRYPT_SUCCESS(st);
}

bool SystemRandom(std::uint8_t* out, std::size_t len) {
    // The system-preferred flag requires a null algorithm handle.
    return BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out, static_cast<ULONG>(len), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
}

void SetConfigHashIterations(std::uint32_t iterations) {
    // Zero restores the default.
    g_iterations = iterations ? iterations : kDefaultConfigHashIterations;
}

bool ConfigHasPasswordBlock(const ConfigRecord& rec) {
    return std::memcmp(rec.passwords.tag, kBlockTag, sizeof kBlockTag) == 0;
}

bool ConfigHasPassword(const ConfigRecord& rec, ConfigPassword which) {
    if (PlainField(rec, which)[0] != 0) return true;
    // Algorithm 0 marks an unused entry. An unknown algorithm still counts as a password, so a
    // damaged entry does not read as none.
    return ConfigHasPasswordBlock(rec) && HashField(rec, which).algorithm != 0;
}

// A plain field takes precedence over the hash block.
ConfigPasswordCheck ConfigCheckPasswordResult(const ConfigRecord& rec, ConfigPassword which, const char* typed) {
    std::string t = Normalise(typed);
    // An old-form password read from an older file is still plain here.
    if (PlainField(rec, which)[0] != 0) {
        const std::string plain = PlainText(rec, which);
        if (!PlainReadable(plain)) return ConfigPasswordCheck::Damaged;
        return plain == t ? ConfigPasswordCheck::Match : ConfigPasswordCheck::NoMatch;
    }
    // With no password set, whatever is typed matches.
    if (!ConfigHasPasswordBlock(rec) || HashField(rec, which).algorithm == 0) return ConfigPasswordCheck::Match;
    return HashCheck(HashField(rec, which), t);
}

bool ConfigCheckPassword(const ConfigRecord& rec, ConfigPassword which, const char* typed) {
    return ConfigCheckPasswordResult(rec, which, typed) == ConfigPasswordCheck::Match;
}

bool ConfigSetPassword(ConfigRecord& rec, ConfigPassword which, const char* plain) {
    // An empty password removes the old one: h stays zeroed, with algorithm 0.
    std::string p = Normalise(plain);
    ConfigPasswordHash h{};
    if (!p.empty() && !MakeHash(p, h)) return false;
    // Seal the other password too, so the block never sits beside a
    // plain field.
    ConfigRecord copy = rec;
    // Cleared first so that sealing does not hash the password being replaced.
    std::memset(PlainField(copy, which), 0, 9);
    if (!ConfigSealPasswords(copy)) return false;
    // Must follow the sealing, which resets both hashes when the record had no block yet.
    HashField(copy, which) = h;
    rec = copy;
    return true;
}

// Works on a copy, so a failure on the second password leaves the caller's record without a
// half-done change.
bool ConfigSealPasswords(ConfigRecord& rec) {
    ConfigRecord copy = rec;
    // Without the tag these bytes are not hashes, so both entries start empty. With it, existing
    // hashes are kept.
    if (!ConfigHasPasswordBlock(copy)) {
        std::memcpy(copy.passwords.tag, kBlockTag, sizeof kBlockTag);
        copy.passwords.edit = ConfigPasswordHash{};
        copy.passwords.exit = ConfigPasswordHash{};
    }
    for (ConfigPassword w : {ConfigPassword::Edit, ConfigPassword::Exit}) {
        if (PlainField(copy, w)[0] == 0) continue;
        // Normalised because checks hash the typed text in that form.
        std::string p = Normalise(PlainText(copy, w).c_str());
        if (!MakeHash(p, HashField(copy, w))) return false;
        std::memset(PlainField(copy, w), 0, 9);
    }
    rec = copy;
    return true;
}

}  // namespace tg
