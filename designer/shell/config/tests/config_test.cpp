// The configuration file: layouts, conversion, checks, passwords.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "oracle.h"
#include "tg_config.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Offsets written out here from the file format, independent of the code.
struct Layout {
    // The two characters a file of this layout starts with.
    const char* stamp;
    // Whole file size in bytes. The checksum word takes the last two, so sumAt is size - 2.
    std::size_t size;
    int slots;
    // Offsets ending in At, or named res, count from the start of the file; devW and parW are the
    // bytes per slot. A driver entry takes 16 bytes in each layout.
    std::size_t devAt, devW, res16, res80a, res80b, res80c, drvAt, exitAt, res13At, parAt, parW, sumAt;
};
// The fields follow one another: 4 devices of 16 bytes from 11 end at 75, where res16 starts, and
// 4 driver entries from 331 end at 395, where the exit password starts.
const Layout L2{"L2", 512, 4, 11, 16, 75, 91, 171, 251, 331, 395, 404, 417, 20, 510};
const Layout L3{"L3", 2048, 8, 11, 16, 139, 155, 235, 315, 395, 523, 532, 545, 80, 2046};
// Devices and parameters are 101 bytes per slot here, the same width as in the 32-slot record, so
// 12 devices from 11 end at 1223.
const Layout L4{"L4", 3072, 12, 11, 101, 1223, 1239, 1319, 1399, 1479, 1671, 1680, 1693, 101, 3070};

// Stores the low 16 bits of the sum, low byte first. Call it after the last change to the
// contents, or the file fails on its checksum instead of on what the test is about.
void SetSum(Bytes& b) {
    unsigned sum = 0;
    // Written as i + 2 < size, not i < size - 2, which would wrap around for a buffer shorter than
    // two bytes.
    for (std::size_t i = 0; i + 2 < b.size(); ++i) sum += b[i];
    b[b.size() - 2] = static_cast<std::uint8_t>(sum);
    b[b.size() - 1] = static_cast<std::uint8_t>(sum >> 8);
}

// Copies no terminator. The text ends properly only because the buffers start zero-filled, and the
// caller must leave room for it.
void Put(Bytes& b, std::size_t at, const std::string& s) { std::memcpy(b.data() + at, s.data(), s.size()); }

// An old-layout file with recognisable contents per slot. Passwords are left
// as raw bytes (scrambled, whatever the key).
Bytes OldFile(const Layout& l) {
    Bytes b(l.size, 0);
    Put(b, 0, l.stamp);
    // Nine bytes, 0x40 to 0x48, at offsets 2 to 10. The exit password gets 0x60 to 0x68, so a
    // mix-up of the two fields would show.
    for (int i = 0; i < 9; ++i) b[2 + i] = static_cast<std::uint8_t>(0x40 + i);
    Put(b, l.res16, "R16");
    Put(b, l.res80a, "RA");
    Put(b, l.res80b, "RB");
    Put(b, l.res80c, "RC");
    for (int s = 0; s < l.slots; ++s) {
        Put(b, l.devAt + s * l.devW, "COM" + std::to_string(s + 1));
        Put(b, l.drvAt + s * 16, "LDRV" + std::to_string(s));
        // The last byte of a 16-byte driver entry is the character table. Taken modulo 10, slots
        // 10 and 11 of L4 hold 0 and 1.
        b[l.drvAt + s * 16 + 15] = static_cast<std::uint8_t>(s % 10);
        Put(b, l.parAt + s * l.parW, "P" + std::to_string(s));
    }
    for (int i = 0; i < 9; ++i) b[l.exitAt + i] = static_cast<std::uint8_t>(0x60 + i);
    Put(b, l.res13At, "thirteen");
    SetSum(b);
    return b;
}

// Reads up to the first zero byte, so the field must be terminated.
std::string Field(const char* at) { return std::string(at); }

TEST(ConfigChecksum, SumsAllButLastTwoBytes) {
    // 200 + 100 + 7 = 307; the two 0xFF bytes stand where the checksum would be and must not
    // count. With length 2 nothing is left to sum.
    std::uint8_t b[5] = {200, 100, 7, 0xFF, 0xFF};
    EXPECT_EQ(tg::ConfigChecksum(b, 5), 307);
    EXPECT_EQ(tg::ConfigChecksum(b, 2), 0);
    Bytes big(12288, 0xFF);
    // The plain sum is 3,132,930, which does not fit 16 bits, so this expects the wrapped value
    // 52,738.
    EXPECT_EQ(tg::ConfigChecksum(big.data(), big.size()), (12286u * 255u) % 65536u);
}

class OldLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(OldLayout, ConvertsByTheOffsetTable) {
    const Layout& l = GetParam();
    Bytes f = OldFile(l);
    tg::ConfigRecord rec;
    ASSERT_EQ(tg::ConfigFromFileBytes(f.data(), f.size(), rec), tg::kConfigOk);
    const auto* r = reinterpret_cast<const std::uint8_t*>(&rec);
    // The conversion keeps the old stamp in the record. It is LoadSetupFile that is expected to
    // turn it into L5.
    EXPECT_EQ(std::memcmp(r, l.stamp, 2), 0);
    // Goes through all 32 slots of the record, so those beyond the old layout's count are checked
    // to be empty and not in use.
    for (int s = 0; s < 32; ++s) {
        bool used = s < l.slots;
        EXPECT_EQ(Field(rec.device[s]), used ? "COM" + std::to_string(s + 1) : "") << s;
        EXPECT_EQ(Field(rec.driver[s].name), used ? "LDRV" + std::to_string(s) : "") << s;
        EXPECT_EQ(rec.driver[s].charTable, used ? s % 10 : 0);
        EXPECT_EQ(Field(rec.params[s]), used ? "P" + std::to_string(s) : "");
        EXPECT_EQ(Field(rec.alias[s]), "");
        EXPECT_EQ(tg::ConfigSlotInUse(rec, s), used);
    }
    // Record offsets, worked out from the widths: 32 devices of 101 bytes from 11 end at 3243,
    // then come 16 bytes and three fields of 80, which puts the driver table at 3499.
    EXPECT_EQ(Field(reinterpret_cast<const char*>(r + 3243)), "R16");
    EXPECT_EQ(Field(reinterpret_cast<const char*>(r + 3259)), "RA");
    EXPECT_EQ(Field(reinterpret_cast<const char*>(r + 3339)), "RB");
    EXPECT_EQ(Field(reinterpret_cast<const char*>(r + 3419)), "RC");
    EXPECT_EQ(Field(reinterpret_cast<const char*>(r + 4020)), "thirteen");
    EXPECT_EQ(r[10], 0x48);    // ninth password byte carried unscrambled
    EXPECT_EQ(r[4019], 0x68);
}

// Passes only if scrambling exactly undoes unscrambling for arbitrary bytes, and if the stamp, the
// checksum and the zero filling are all rebuilt as OldFile made them.
TEST_P(OldLayout, WritingTheLayoutGivesTheSameBytes) {
    const Layout& l = GetParam();
    Bytes f = OldFile(l);
    tg::ConfigRecord rec;
    ASSERT_EQ(tg::ConfigFromFileBytes(f.data(), f.size(), rec), 0);
    // The parameter holds no layout id, so the file size picks it. The three sizes differ, which
    // makes this unambiguous.
    tg::ConfigLayoutId id = l.size == 512 ? tg::ConfigLayoutId::L2
                            : l.size == 2048 ? tg::ConfigLayoutId::L3 : tg::ConfigLayoutId::L4;
    EXPECT_EQ(tg::ConfigToFileBytes(rec, id), f);
}

TEST_P(OldLayout, WrongStampForTheSizeIsRejected) {
    Bytes f = OldFile(GetParam());
    f[1] = '5';
    // The checksum is made right again, so that the stamp is the only thing left to reject.
    SetSum(f);
    tg::ConfigRecord rec;
    EXPECT_EQ(tg::ConfigFromFileBytes(f.data(), f.size(), rec), tg::kConfigBadStamp);
}

TEST_P(OldLayout, BytesNotCarriedOverBreakTheChecksum) {
    const Layout& l = GetParam();
    Bytes f = OldFile(l);
    // For L2 this is 417 + 4 * 20 = 497, past the last parameter slot. The byte is counted in the
    // file's own sum but has no place in the record, so the file must be refused although its sum
    // is correct.
    f[l.parAt + l.slots * l.parW] = 1;    // first zero-filled byte
    SetSum(f);
    tg::ConfigRecord rec;
    EXPECT_EQ(tg::ConfigFromFileBytes(f.data(), f.size(), rec), tg::kConfigBadChecksum);
}

// Runs each OldLayout test once for every one of the three layouts.
INSTANTIATE_TEST_SUITE_P(Layouts, OldLayout, ::testing::Values(L2, L3, L4));

TEST(ConfigL5, ShortAndLongFilesAndStamps) {
    tg::ConfigRecord rec;
    Bytes full(12288, 0);
    // A full-size file must carry L5. The sum is right, so only the stamp can be the reason for
    // the result.
    Put(full, 0, "L4");
    SetSum(full);
    EXPECT_EQ(tg::ConfigFromFileBytes(full.data(), full.size(), rec), tg::kConfigBadStamp);

    // 5,000 bytes read as a full record: the checksum word is zero.
    Bytes five(5000, 0);
    Put(five, 0, "L5");
    // The bytes now add up to 76 + 53 + 255 = 384, which differs from the zero checksum of the
    // absent tail.
    five[100] = 0xFF;
    EXPECT_EQ(tg::ConfigFromFileBytes(five.data(), five.size(), rec), tg::kConfigBadChecksum);
    unsigned sum = 'L' + '5' + 0xFF;
    std::size_t at = 200;
    // Adds filler until the sum wraps to 0 and so equals that zero word. From 384, 65,152 are
    // needed: 255 bytes of 255 and one of 127, at offsets 200 to 455, well inside the 5,000 and
    // clear of the byte at 100.
    while (sum % 65536 != 0) {
        unsigned add = std::min(255u, 65536 - sum % 65536);
        five[at++] = static_cast<std::uint8_t>(add);
        sum += add;
    }
    EXPECT_EQ(tg::ConfigFromFileBytes(five.data(), five.size(), rec), tg::kConfigOk);

    Bytes one(12288, 0);
    Put(one, 0, "L5");
    SetSum(one);
    // One flipped bit after the sum was stored changes the real sum by 1.
    one[500] ^= 1;
    EXPECT_EQ(tg::ConfigFromFileBytes(one.data(), one.size(), rec), tg::kConfigBadChecksum);
}

std::string Dir() { return tgtest::TempDir("shell_config"); }

Bytes ReadFileBytes(const std::string& p) {
    // Binary, since text mode on Windows would alter line ends and stop at a 0x1A byte. A file
    // that cannot be opened gives an empty vector.
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}
void WriteFileBytes(const std::string& p, const Bytes& b) {
    // Replaces an existing file. The stream closes when the function returns, so a test can open
    // or lock the file straight afterwards.
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class ConfigFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir = Dir();
        // A small count keeps the tests quick. Checks accept hashes made with it because it is the
        // current setting.
        tg::SetConfigHashIterations(1000);
    }
    // The count is shared by the whole process, so it goes back to the default for the tests that
    // follow.
    void TearDown() override { tg::SetConfigHashIterations(0); }
    std::string dir;
};

TEST_F(ConfigFiles, MissingFileLeavesTheRecord) {
    tg::ConfigRecord rec{};
    std::strcpy(rec.device[0], "keep");
    // The two readers differ here: ReadConfigFile leaves the record alone when the file is
    // missing, while LoadSetupFile reports the same code but empties it.
    EXPECT_EQ(tg::ReadConfigFile(dir + "\\none.CFG", rec), tg::kConfigMissing);
    EXPECT_STREQ(rec.device[0], "keep");
    EXPECT_EQ(tg::LoadSetupFile(dir + "\\none", rec), tg::kConfigMissing);
    EXPECT_STREQ(rec.device[0], "");
}

TEST_F(ConfigFiles, WriteThenReadGivesIdenticalBytes) {
    tg::ConfigRecord rec{};
    std::strcpy(rec.device[3], "IP:10.0.0.7:9100");
    std::strcpy(rec.driver[3].name, "LZPL");
    rec.driver[3].charTable = 4;
    std::strcpy(rec.alias[3], "Shipping");
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, "secret"));
    std::string path = dir + "\\Tagdesk.CFG";
    // Writing returns 1 for success and 0 for failure, whereas reading returns kConfigOk, which is
    // 0.
    ASSERT_EQ(tg::WriteConfigFile(path, rec), 1);
    Bytes file = ReadFileBytes(path);
    ASSERT_EQ(file.size(), 12288u);
    EXPECT_EQ(std::memcmp(file.data(), "L5", 2), 0);
    // Summed here by hand, so that an error in ConfigChecksum could not hide itself.
    unsigned sum = 0;
    for (std::size_t i = 0; i < 12286; ++i) sum += file[i];
    EXPECT_EQ(file[12286] | (file[12287] << 8), static_cast<int>(sum % 65536));
    // The record started without a stamp or checksum, so equality shows that writing also brings
    // the caller's record up to date with the file.
    EXPECT_EQ(std::memcmp(file.data(), &rec, 12288), 0);

    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk);
    EXPECT_EQ(std::memcmp(&back, &rec, sizeof rec), 0);
    // A second write must not hash again, as a new salt would change the bytes.
    ASSERT_EQ(tg::WriteConfigFile(path, back), 1);
    EXPECT_EQ(ReadFileBytes(path), file);
}

TEST_F(ConfigFiles, FailedWriteLeavesRecordAndFile) {
    tg::ConfigRecord rec{};
    std::strcpy(rec.editPassword, "PLAIN");   // as read from an older file
    std::string path = dir + "\\locked.CFG";
    WriteFileBytes(path, Bytes{1, 2, 3});
    tg::ConfigRecord before = rec;
    // Share mode 0 denies other opens while the handle lives, so the write has to fail.
    HANDLE lock = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(tg::WriteConfigFile(path, rec), 0);
    // Released before the file is read back below, as the lock would block that read too.
    CloseHandle(lock);
    // A failed write must not leave the plain password hashed or cleared in the caller's record.
    EXPECT_EQ(std::memcmp(&rec, &before, sizeof rec), 0);
    EXPECT_EQ(ReadFileBytes(path), (Bytes{1, 2, 3}));
    EXPECT_EQ(tg::WriteConfigFile(dir + "\\no such dir\\x.CFG", rec), 0);
}

TEST_F(ConfigFiles, PasswordsAreHashedNotStored) {
    tg::ConfigRecord rec{};
    // Ten letters, of which the first eight count. That is why "abcdefgh" and "ABCDEFGHxyz" both
    // match below and the seven letters of "abcdefg" do not.
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, "abcdefghij"));
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Exit, "Out"));
    std::string path = dir + "\\hash.CFG";
    ASSERT_EQ(tg::WriteConfigFile(path, rec), 1);
    Bytes file = ReadFileBytes(path);
    // The old password fields, offsets 2 to 10 and 4011 to 4019, are zero once the hashes are in
    // place.
    for (int i = 2; i < 11; ++i) EXPECT_EQ(file[i], 0) << i;
    for (int i = 4011; i < 4020; ++i) EXPECT_EQ(file[i], 0) << i;
    std::string text(file.begin(), file.end());
    EXPECT_EQ(text.find("ABCDEFGH"), std::string::npos);
    // The block follows the alias table: 7265 + 32 * 101 = 10497. The algorithm byte comes right
    // after the four tag bytes, and the iteration count starts at 10505, low byte first.
    EXPECT_EQ(std::memcmp(file.data() + 10497, "PWH1", 4), 0);
    EXPECT_EQ(file[10501], 1);
    EXPECT_EQ(file[10505] | (file[10506] << 8), 1000);

    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), 0);
    EXPECT_TRUE(tg::ConfigHasPassword(back, tg::ConfigPassword::Edit));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "abcdefgh"));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "ABCDEFGHxyz"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "abcdefg"));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, "OUT"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, ""));

    // Two hashes of the same password differ by their salt.
    tg::ConfigRecord again{};
    ASSERT_TRUE(tg::ConfigSetPassword(again, tg::ConfigPassword::Exit, "OUT"));
    EXPECT_NE(std::memcmp(again.passwords.exit.salt, back.passwords.exit.salt, 16), 0);

    // Setting an empty password removes it, after which any typed text matches.
    ASSERT_TRUE(tg::ConfigSetPassword(back, tg::ConfigPassword::Exit, ""));
    EXPECT_FALSE(tg::ConfigHasPassword(back, tg::ConfigPassword::Exit));
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Exit, "anything"));
}

TEST_F(ConfigFiles, OldScrambledPasswordsStillWorkAndAreHashedOnWrite) {
    // An older program's file: the passwords XOR-scrambled, no hash block.
    tg::ConfigRecord plain{};
    std::strcpy(plain.editPassword, "OLDPASS1");
    std::strcpy(plain.driver[0].name, "LEPL");
    // Converting to bytes scrambles the password but does not hash it, which is what makes this a
    // file of the older kind.
    Bytes file = tg::ConfigToFileBytes(plain, tg::ConfigLayoutId::L5);
    EXPECT_NE(std::memcmp(file.data() + 2, "OLDPASS1", 8), 0);
    // The ninth byte is not scrambled, so the zero there stays zero.
    EXPECT_EQ(file[10], 0);
    std::string path = dir + "\\old.CFG";
    WriteFileBytes(path, file);

    tg::ConfigRecord rec;
    ASSERT_EQ(tg::ReadConfigFile(path, rec), 0);
    EXPECT_STREQ(rec.editPassword, "OLDPASS1");
    EXPECT_TRUE(tg::ConfigCheckPassword(rec, tg::ConfigPassword::Edit, "oldpass1"));
    EXPECT_FALSE(tg::ConfigCheckPassword(rec, tg::ConfigPassword::Edit, "oldpass2"));
    EXPECT_FALSE(tg::ConfigHasPassword(rec, tg::ConfigPassword::Exit));

    ASSERT_EQ(tg::WriteConfigFile(path, rec), 1);
    // Writing seals the caller's record as well, so the plain text is gone from memory fields and
    // file alike.
    EXPECT_STREQ(rec.editPassword, "");
    Bytes now = ReadFileBytes(path);
    EXPECT_EQ(std::string(now.begin(), now.end()).find("OLDPASS1"), std::string::npos);
    tg::ConfigRecord back;
    ASSERT_EQ(tg::ReadConfigFile(path, back), 0);
    EXPECT_TRUE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "OLDPASS1"));
    EXPECT_FALSE(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "OLDPASS"));
    EXPECT_STREQ(back.driver[0].name, "LEPL");
}

// A stored hash as a file may hold it: any algorithm byte and iteration
// count, the key derived only where asked.
tg::ConfigPasswordHash StoredHash(std::uint8_t algorithm, std::uint32_t iterations, const char* derivedFrom) {
    tg::ConfigPasswordHash h{};
    h.algorithm = algorithm;
    h.iterations = iterations;
    // A fixed salt of 3, 14, 25 and so on up to 168 keeps the cases repeatable.
    for (int i = 0; i < 16; ++i) h.salt[i] = static_cast<std::uint8_t>(i * 11 + 3);
    // Null leaves the key zero, for counts that are refused before any derivation or would take
    // far too long to run here. A given text must already be upper case, as this call bypasses the
    // normalising.
    if (derivedFrom) {
        EXPECT_TRUE(tg::Pbkdf2Sha256(derivedFrom, std::strlen(derivedFrom), h.salt, sizeof h.salt, iterations, h.key,
                                     sizeof h.key));
    }
    return h;
}

TEST_F(ConfigFiles, IterationCountsThisProgramDoesNotWriteAreADamagedRecord) {
    using Check = tg::ConfigPasswordCheck;
    // Where the key is truly derived and Damaged is still expected, as with 1 or 999 iterations,
    // the case shows that the count is judged before the key is compared.
    struct Case {
        std::uint8_t algorithm;
        std::uint32_t iterations;
        bool derive;  // the key is the password's
        Check typedRight, typedWrong;
    } cases[] = {
        {1, 1000, true, Check::Match, Check::NoMatch},  // the count set for this test
        {1, tg::kDefaultConfigHashIterations, true, Check::Match, Check::NoMatch},
        {1, tg::kMaxConfigHashIterations, true, Check::Match, Check::NoMatch},
        {1, 0, false, Check::Damaged, Check::Damaged},
        {1, 1, true, Check::Damaged, Check::Damaged},
        {1, 999, true, Check::Damaged, Check::Damaged},
        {1, tg::kMinConfigHashIterations - 1, false, Check::Damaged, Check::Damaged},
        {1, tg::kMaxConfigHashIterations + 1, false, Check::Damaged, Check::Damaged},
        {1, 0xFFFFFFFFu, false, Check::Damaged, Check::Damaged},  // would run for hours
        {2, 1000, true, Check::Damaged, Check::Damaged},          // no such algorithm
    };
    std::string path = dir + "\\damaged.CFG";
    for (const Case& c : cases) {
        tg::ConfigRecord rec{};
        std::memcpy(rec.stamp, "L5", 2);
        ASSERT_TRUE(tg::ConfigSealPasswords(rec));  // the hash block, no password yet
        // Placed after the sealing, which would have reset it on a record without the tag.
        rec.passwords.edit = StoredHash(c.algorithm, c.iterations, c.derive ? "SECRET" : nullptr);
        ASSERT_EQ(tg::WriteConfigFile(path, rec), 1);
        tg::ConfigRecord back{};
        ASSERT_EQ(tg::ReadConfigFile(path, back), tg::kConfigOk) << "the file itself is sound";
        const std::string what = std::to_string(c.algorithm) + "/" + std::to_string(c.iterations);
        // A damaged entry still counts as a password, so the record is not treated as open.
        EXPECT_TRUE(tg::ConfigHasPassword(back, tg::ConfigPassword::Edit)) << what;
        EXPECT_EQ(tg::ConfigCheckPasswordResult(back, tg::ConfigPassword::Edit, "secret"), c.typedRight) << what;
        EXPECT_EQ(tg::ConfigCheckPasswordResult(back, tg::ConfigPassword::Edit, "other"), c.typedWrong) << what;
        EXPECT_EQ(tg::ConfigCheckPassword(back, tg::ConfigPassword::Edit, "secret"), c.typedRight == Check::Match)
            << what;
        EXPECT_FALSE(tg::ConfigHasPassword(back, tg::ConfigPassword::Exit)) << what;
    }
}

TEST_F(ConfigFiles, SetupFileForcesTheExtensionAndChoosesTheLayout) {
    Bytes l2 = OldFile(L2);
    WriteFileBytes(dir + "\\ports.CFG", l2);
    tg::ConfigRecord rec;
    ASSERT_EQ(tg::LoadSetupFile(dir + "\\ports", rec), 0);
    EXPECT_EQ(std::memcmp(rec.stamp, "L5", 2), 0);
    EXPECT_STREQ(rec.device[3], "COM4");
    // Twenty characters, more than the 16 an L3 device slot holds. The first 16 fill offsets 11 to
    // 26 with no terminator, and slot 1 must still start intact at 27.
    std::strcpy(rec.device[0], "0123456789ABCDEFGHIJ");
    // The extension .xyz gives way to CFG, so this overwrites the L2 file loaded above.
    ASSERT_EQ(tg::SaveSetupFile(dir + "\\ports.xyz", rec, tg::ConfigLayoutId::L3), 1);
    Bytes l3 = ReadFileBytes(dir + "\\ports.CFG");
    ASSERT_EQ(l3.size(), 2048u);
    EXPECT_EQ(std::memcmp(l3.data(), "L3", 2), 0);
    EXPECT_EQ(std::memcmp(l3.data() + 11, "0123456789ABCDEF", 16), 0);
    EXPECT_EQ(std::memcmp(l3.data() + 27, "COM2", 4), 0);
    // Old-form passwords pass through unchanged.
    EXPECT_EQ(std::memcmp(l3.data() + 2, l2.data() + 2, 9), 0);
    EXPECT_EQ(std::memcmp(l3.data() + 523, l2.data() + 395, 9), 0);
    ASSERT_EQ(tg::SaveSetupFile(dir + "\\ports", rec, tg::ConfigLayoutId::L5), 1);
    EXPECT_EQ(ReadFileBytes(dir + "\\ports.CFG").size(), 12288u);

    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, "x"));
    // The older layouts have no room for the hash block, so saving a hashed password in one is
    // refused with its own code.
    EXPECT_EQ(tg::SaveSetupFile(dir + "\\ports", rec, tg::ConfigLayoutId::L4), tg::kConfigPasswordNotKept);
}

TEST(ConfigSlots, ColumnsOfTheFourTables) {
    tg::ConfigRecord rec{};
    tg::PrinterSlot in{std::string(120, 'd'), "LVERYLONGDRIVERNAME", 7, "-x", "Alias"};
    // Slot 31 is the last one, so a wrong column width would show up as the largest possible
    // shift.
    tg::SetPrinterSlot(rec, 31, in);
    const auto* r = reinterpret_cast<const std::uint8_t*>(&rec);
    EXPECT_EQ(r[11 + 31 * 101], 'd');
    EXPECT_EQ(r[11 + 31 * 101 + 99], 'd');
    // Of the 120 characters 100 are kept, and the last byte of the 101-byte column is the
    // terminator.
    EXPECT_EQ(r[11 + 31 * 101 + 100], 0);
    EXPECT_EQ(std::memcmp(r + 3499 + 31 * 16, "LVERYLONGDRIVE", 14), 0);
    // A driver name keeps 14 characters. Byte 14 is its terminator and byte 15 the character
    // table, so a longer name must not run into either.
    EXPECT_EQ(r[3499 + 31 * 16 + 14], 0);
    EXPECT_EQ(r[3499 + 31 * 16 + 15], 7);
    EXPECT_EQ(std::memcmp(r + 4033 + 31 * 101, "-x", 3), 0);
    EXPECT_EQ(std::memcmp(r + 7265 + 31 * 101, "Alias", 6), 0);
    tg::PrinterSlot out = tg::GetPrinterSlot(rec, 31);
    EXPECT_EQ(out.device, std::string(100, 'd'));
    EXPECT_EQ(out.driverName, "LVERYLONGDRIVE");
    EXPECT_EQ(out.charTable, 7);
    EXPECT_EQ(out.alias, "Alias");
    EXPECT_TRUE(tg::ConfigSlotInUse(rec, 31));
    // An index past the last slot is answered with false or an empty slot.
    EXPECT_FALSE(tg::ConfigSlotInUse(rec, 32));
    EXPECT_EQ(tg::GetPrinterSlot(rec, 40).device, "");
}

TEST(ConfigPaths, ForceExtension) {
    EXPECT_EQ(tg::ForceExtension("C:\\a\\Tagdesk.exe", "CFG"), "C:\\a\\Tagdesk.CFG");
    // A dot in a directory name does not count, so the extension is added and not cut in at
    // "C:\a".
    EXPECT_EQ(tg::ForceExtension("C:\\a.b\\ports", "CFG"), "C:\\a.b\\ports.CFG");
    // The first dot not followed by another dot starts the extension.
    EXPECT_EQ(tg::ForceExtension("..\\x..y.z", "CFG"), "..\\x..CFG");
    EXPECT_EQ(tg::ForceExtension("a..b", "CFG"), "a..CFG");
    EXPECT_EQ(tg::ForceExtension("a.", "CFG"), "a.CFG");
    // The first dot is followed by another, so the second one starts the extension: "a." is kept
    // and ".CFG" added.
    EXPECT_EQ(tg::ForceExtension("a..", "CFG"), "a..CFG");
    EXPECT_EQ(tg::ForceExtension("C:name", "CFG"), "C:name.CFG");
}

TEST(ConfigPasswords, AnOldFormPasswordNoOneCanTypeIsADamagedRecord) {
    using Check = tg::ConfigPasswordCheck;
    // The stored text is also what gets typed, so Damaged here means the field was judged before
    // any comparison.
    struct Case {
        const char* stored;
        Check check;
    } cases[] = {
        {"OLDPW", Check::Match},
        {"OLD PW1", Check::Match},
        {"oldpw", Check::Damaged},           // every check compares upper case
        {"OLD\x01PW", Check::Damaged},      // a control character
        {"Z<\x96\xE1'K\xD8q", Check::Damaged},  // zero bytes unscrambled
    };
    for (const Case& c : cases) {
        tg::ConfigRecord rec{};
        std::strcpy(rec.editPassword, c.stored);
        EXPECT_TRUE(tg::ConfigHasPassword(rec, tg::ConfigPassword::Edit)) << c.stored;
        EXPECT_EQ(tg::ConfigCheckPasswordResult(rec, tg::ConfigPassword::Edit, c.stored), c.check) << c.stored;
    }
    // Zero bytes in the file read as that last one.
    std::vector<std::uint8_t> file = tg::ConfigToFileBytes(tg::ConfigRecord{}, tg::ConfigLayoutId::L2);
    // Eight zero bytes unscramble to text, not to an empty password. The exit field is left as
    // written and does read back as empty.
    std::memset(file.data() + 2, 0, 8);
    // Recomputed so that the changed file still passes its checksum and reaches the password
    // check.
    std::uint16_t sum = tg::ConfigChecksum(file.data(), file.size());
    file[510] = static_cast<std::uint8_t>(sum);
    file[511] = static_cast<std::uint8_t>(sum >> 8);
    tg::ConfigRecord rec{};
    ASSERT_EQ(tg::ConfigFromFileBytes(file.data(), file.size(), rec), tg::kConfigOk);
    // An empty entry must not open a damaged field, while the exit password, never set, matches
    // it.
    EXPECT_EQ(tg::ConfigCheckPasswordResult(rec, tg::ConfigPassword::Edit, ""), Check::Damaged);
    EXPECT_EQ(tg::ConfigCheckPasswordResult(rec, tg::ConfigPassword::Exit, ""), Check::Match);
}

TEST(ConfigCrypto, NewHashesUseTheDefaultIterations) {
    // This test has no fixture to set the count, so it asks for the default itself and runs the
    // full number of iterations.
    tg::SetConfigHashIterations(0);
    tg::ConfigRecord rec{};
    ASSERT_TRUE(tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, "pw"));
    EXPECT_EQ(rec.passwords.edit.iterations, tg::kDefaultConfigHashIterations);
    EXPECT_TRUE(tg::ConfigCheckPassword(rec, tg::ConfigPassword::Edit, "PW"));
    EXPECT_FALSE(tg::ConfigCheckPassword(rec, tg::ConfigPassword::Edit, "PX"));
}

TEST(ConfigCrypto, Pbkdf2MatchesPublishedVector) {
    // RFC 7914, section 11: P = "passwd", S = "salt", c = 1, dkLen = 64.
    const std::uint8_t want[16] = {0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f,
                                   0xec, 0x16, 0x91, 0xc2, 0x25, 0x44, 0xb6, 0x05};
    std::uint8_t out[64];
    // 64 bytes take two SHA-256 output blocks. The comparison covers the first 16 bytes.
    ASSERT_TRUE(tg::Pbkdf2Sha256("passwd", 6, "salt", 4, 1, out, sizeof out));
    EXPECT_EQ(std::memcmp(out, want, 16), 0);
}

}  // namespace
