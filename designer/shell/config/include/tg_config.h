// The configuration file shared by Tagdesk and Portmanz: the printer table
// and the two passwords. Usable on its own (library tg_config).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

constexpr int kConfigSlots = 32;
constexpr std::size_t kConfigSize = 12288;
constexpr std::size_t kSlotTextSize = 101;

#pragma pack(push, 1)
// Driver record of one printer slot: the driver name, then its character
// table number (0-9) in the 16th byte.
struct ConfigDriverRecord {
    char name[15];
    std::uint8_t charTable;
};
static_assert(sizeof(ConfigDriverRecord) == 16, "driver record");
static_assert(offsetof(ConfigDriverRecord, charTable) == 15, "character table byte");

// One stored password hash: PBKDF2 with HMAC-SHA256 over the password text
// (upper case, at most 8 characters) and a random salt.
//   +0  u8   algorithm: 0 no password, 1 PBKDF2-HMAC-SHA256
//   +1  u8   reserved, 0
//   +2  u16  reserved, 0
//   +4  u32  iteration count, little-endian
//   +8  16   salt
//   +24 32   derived key
struct ConfigPasswordHash {
    std::uint8_t algorithm;
    std::uint8_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t iterations;
    std::uint8_t salt[16];
    std::uint8_t key[32];
};
static_assert(sizeof(ConfigPasswordHash) == 56, "password hash");

// The password hashes live in the record's formerly unused bytes. A file
// with this block keeps its old 9-byte password fields zero and unscrambled;
// a file without it (older programs, older layouts) has them scrambled.
//   10497  4   tag "PWH1" when the block is valid, else zero
//   10501  56  edit password hash
//   10557  56  exit password hash
struct ConfigPasswordBlock {
    char tag[4];
    ConfigPasswordHash edit;
    ConfigPasswordHash exit;
};
static_assert(sizeof(ConfigPasswordBlock) == 116, "password block");

// The configuration file image, current layout "L5".
struct ConfigRecord {
    char stamp[2];                          // "L5"
    char editPassword[9];                   // old form: 8 scrambled bytes + NUL
    char device[kConfigSlots][kSlotTextSize];
    std::uint8_t reserved1[256];
    ConfigDriverRecord driver[kConfigSlots];
    char exitPassword[9];
    std::uint8_t reserved2[13];
    char params[kConfigSlots][kSlotTextSize];
    char alias[kConfigSlots][kSlotTextSize];
    ConfigPasswordBlock passwords;
    std::uint8_t unused[1789 - sizeof(ConfigPasswordBlock)];
    std::uint8_t checksum[2];               // u16 little-endian
};
#pragma pack(pop)

static_assert(sizeof(ConfigRecord) == kConfigSize, "configuration record");
static_assert(offsetof(ConfigRecord, stamp) == 0, "stamp");
static_assert(offsetof(ConfigRecord, editPassword) == 2, "edit password");
static_assert(offsetof(ConfigRecord, device) == 11, "device strings");
static_assert(offsetof(ConfigRecord, reserved1) == 3243, "reserved 256");
static_assert(offsetof(ConfigRecord, driver) == 3499, "driver records");
static_assert(offsetof(ConfigRecord, exitPassword) == 4011, "exit password");
static_assert(offsetof(ConfigRecord, reserved2) == 4020, "reserved 13");
static_assert(offsetof(ConfigRecord, params) == 4033, "parameter strings");
static_assert(offsetof(ConfigRecord, alias) == 7265, "alias names");
static_assert(offsetof(ConfigRecord, passwords) == 10497, "password block");
static_assert(offsetof(ConfigRecord, passwords.edit) == 10501, "edit hash");
static_assert(offsetof(ConfigRecord, passwords.exit) == 10557, "exit hash");
static_assert(offsetof(ConfigRecord, checksum) == 12286, "checksum");

// Where each part of a file layout lies. Every layout has the stamp at 0 and
// the edit password (9 bytes) at 2.
struct ConfigLayout {
    char stamp[3];
    std::size_t fileSize;
    int slots;
    std::size_t deviceAt, deviceWidth;
    std::size_t reservedAt[4];              // parts of 16, 80, 80, 80 bytes
    std::size_t driverAt;                   // 16 bytes per slot
    std::size_t exitPasswordAt;             // 9 bytes
    std::size_t reserved13At;
    std::size_t paramsAt, paramsWidth;
    std::size_t aliasAt;                    // 0: no aliases
    std::size_t checksumAt;
};
enum class ConfigLayoutId { L2, L3, L4, L5 };
const ConfigLayout& GetConfigLayout(ConfigLayoutId id);

// Results of reading.
constexpr int kConfigOk = 0;
constexpr int kConfigMissing = 1;
constexpr int kConfigBadChecksum = -1;
constexpr int kConfigBadStamp = -2;
// Result of SaveSetupFile when an older layout would lose a hashed password.
constexpr int kConfigPasswordNotKept = -3;

// Byte sum of the first length - 2 bytes, modulo 65,536; 0 below 3 bytes.
std::uint16_t ConfigChecksum(const void* bytes, std::size_t length);
std::uint16_t GetConfigChecksumWord(const ConfigRecord& rec);
// XORs the first 8 bytes of an old-form password field with the fixed key.
void ScrambleConfigPassword(char* field);

// Builds the record from the bytes of a file of any layout (chosen by the
// length, as the file format defines). 0 ok (old-form passwords plain in
// memory), -1 checksum, -2 stamp; on -1 and -2 the record holds the moved
// bytes with the passwords still scrambled. The stamp is left as read.
int ConfigFromFileBytes(const std::uint8_t* data, std::size_t length, ConfigRecord& rec);
// File bytes of the record in the given layout, as written: stamp, old-form
// passwords scrambled, checksum set. Passwords in memory are not touched.
std::vector<std::uint8_t> ConfigToFileBytes(const ConfigRecord& rec, ConfigLayoutId layout);

// Tagdesk's reading and writing of the file at path (the caller forms the
// path). ReadConfigFile: 0 / 1 missing / -1 / -2; the record is untouched
// when the file is missing. WriteConfigFile: stores any old-form password as
// a hash first, then writes "L5"; 1 ok, 0 (record unchanged) on failure.
int ReadConfigFile(const std::string& path, ConfigRecord& rec);
int WriteConfigFile(const std::string& path, ConfigRecord& rec);

// Portmanz's forms: the extension of path is forced to "CFG". LoadSetupFile
// zero-fills the record for a missing file and sets the stamp "L5" after a
// good read. SaveSetupFile writes the chosen layout: 1 ok, 0 cannot create,
// -3 an older layout cannot hold a hashed password (nothing written).
int LoadSetupFile(const std::string& path, ConfigRecord& rec);
int SaveSetupFile(const std::string& path, ConfigRecord& rec, ConfigLayoutId layout);
// Replaces the extension of the file-name part, or appends one.
std::string ForceExtension(const std::string& path, const std::string& ext);
// Tagdesk's configuration path: the module path with the extension "CFG".
std::string ConfigPathForModule(const std::string& modulePath);

// One printer slot: the i-th column of the record's four tables. Texts are
// read up to their NUL or the end of their field.
struct PrinterSlot {
    std::string device;
    std::string driverName;
    std::uint8_t charTable = 0;
    std::string params;
    std::string alias;
};
// A slot is in use when its driver name is not empty.
bool ConfigSlotInUse(const ConfigRecord& rec, int slot);
PrinterSlot GetPrinterSlot(const ConfigRecord& rec, int slot);
// Stores a slot; texts longer than their field are cut (the device, the
// parameters and the alias to 100 characters, the driver name to 14).
void SetPrinterSlot(ConfigRecord& rec, int slot, const PrinterSlot& value);

// Passwords. Which: the edit or the exit password.
enum class ConfigPassword { Edit, Exit };
// True when a password is set (old form or hash).
bool ConfigHasPassword(const ConfigRecord& rec, ConfigPassword which);
// Checks a typed password (upper-cased and cut to 8 characters as stored);
// true when it matches or when no password is set.
bool ConfigCheckPassword(const ConfigRecord& rec, ConfigPassword which, const char* typed);
// The same with the reason of a refusal: a stored hash of an unknown
// algorithm or with an iteration count this program does not write, or an
// old-form password no typed word can match, is a damaged record, refused
// without being computed.
enum class ConfigPasswordCheck { Match, NoMatch, Damaged };
ConfigPasswordCheck ConfigCheckPasswordResult(const ConfigRecord& rec, ConfigPassword which, const char* typed);
// What the password prompt shows for a damaged record.
constexpr char kConfigPasswordDamagedText[] = "The password record of the configuration file is damaged.";
// Sets a password (upper-cased, cut to 8); an empty text removes it. False
// when the system could not hash it (record unchanged).
bool ConfigSetPassword(ConfigRecord& rec, ConfigPassword which, const char* plain);
// Replaces every old-form password by its hash; false on a hashing failure
// (record unchanged).
bool ConfigSealPasswords(ConfigRecord& rec);
// True when the record carries the hash block (tag "PWH1"); its old 9-byte
// fields are then neither scrambled nor read.
bool ConfigHasPasswordBlock(const ConfigRecord& rec);
// Iterations used for new hashes (tests lower it; 0 restores the default).
void SetConfigHashIterations(std::uint32_t iterations);
constexpr std::uint32_t kDefaultConfigHashIterations = 100000;
// Stored counts a check accepts besides the one set above: the default up
// to twice it, room for a later program to raise it a little while one
// check still takes well under a second.
constexpr std::uint32_t kMinConfigHashIterations = kDefaultConfigHashIterations;
constexpr std::uint32_t kMaxConfigHashIterations = 2 * kDefaultConfigHashIterations;

// Writes a whole file through a temporary file beside it, so that a failed
// write leaves the old file unchanged; false on failure.
bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size);

// PBKDF2-HMAC-SHA256 through the system's cryptography; false on failure.
bool Pbkdf2Sha256(const void* password, std::size_t passwordLen, const void* salt, std::size_t saltLen,
                  std::uint32_t iterations, std::uint8_t* out, std::size_t outLen);
bool SystemRandom(std::uint8_t* out, std::size_t len);

}  // namespace tg
