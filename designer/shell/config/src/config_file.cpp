// Reading, converting, checking and writing the configuration file.
#include <windows.h>

#include <cstring>

#include "tg_bytes.h"
#include "tg_config.h"

namespace tg {
namespace {

// Offsets of each layout. The reserved 256 bytes are one part of 16 and
// three of 80.
const ConfigLayout kLayouts[] = {
    {"L2", 512, 4, 11, 16, {75, 91, 171, 251}, 331, 395, 404, 417, 20, 0, 510},
    {"L3", 2048, 8, 11, 16, {139, 155, 235, 315}, 395, 523, 532, 545, 80, 0, 2046},
    {"L4", 3072, 12, 11, 101, {1223, 1239, 1319, 1399}, 1479, 1671, 1680, 1693, 101, 0, 3070},
    {"L5", kConfigSize, kConfigSlots, 11, 101, {3243, 3259, 3339, 3419}, 3499, 4011, 4020, 4033, 101, 7265,
     12286},
};
const std::size_t kReservedPart[4] = {16, 80, 80, 80};

// Fixed scrambling key of the old password form.
const std::uint8_t kPasswordKey[8] = {0x5A, 0x3C, 0x96, 0xE1, 0x27, 0x4B, 0xD8, 0x71};

std::uint8_t* Bytes(ConfigRecord& rec) { return reinterpret_cast<std::uint8_t*>(&rec); }

// Moves every item between an image and a layout's bytes; toLayout picks
// the direction. Text fields narrower than 101 bytes are cut without a NUL.
void MoveItems(const ConfigLayout& lay, std::uint8_t* file, std::uint8_t* image, bool toLayout) {
    const ConfigLayout& l5 = kLayouts[3];
    auto move = [&](std::size_t fileAt, std::size_t imageAt, std::size_t n) {
        if (toLayout)
            std::memcpy(file + fileAt, image + imageAt, n);
        else
            std::memcpy(image + imageAt, file + fileAt, n);
    };
    move(0, 0, 2);
    move(2, 2, 9);
    for (int i = 0; i < 4; ++i) move(lay.reservedAt[i], l5.reservedAt[i], kReservedPart[i]);
    move(lay.exitPasswordAt, l5.exitPasswordAt, 9);
    move(lay.reserved13At, l5.reserved13At, 13);
    for (int s = 0; s < lay.slots; ++s) {
        move(lay.deviceAt + s * lay.deviceWidth, l5.deviceAt + s * kSlotTextSize, lay.deviceWidth);
        move(lay.driverAt + s * 16, l5.driverAt + s * 16, 16);
        move(lay.paramsAt + s * lay.paramsWidth, l5.paramsAt + s * kSlotTextSize, lay.paramsWidth);
        if (lay.aliasAt) move(lay.aliasAt + s * kSlotTextSize, l5.aliasAt + s * kSlotTextSize, kSlotTextSize);
    }
    move(lay.checksumAt, l5.checksumAt, 2);
}

void ScrambleBoth(std::uint8_t* bytes, const ConfigLayout& lay) {
    ScrambleConfigPassword(reinterpret_cast<char*>(bytes + 2));
    ScrambleConfigPassword(reinterpret_cast<char*>(bytes + lay.exitPasswordAt));
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out, bool& opened) {
    opened = false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    opened = true;
    out.assign(kConfigSize, 0);
    DWORD got = 0, total = 0;
    bool ok = true;
    while (total < kConfigSize) {
        if (!ReadFile(h, out.data() + total, static_cast<DWORD>(kConfigSize - total), &got, nullptr)) {
            ok = false;
            break;
        }
        if (got == 0) break;
        total += got;
    }
    CloseHandle(h);
    out.resize(total);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileReplacing(path, bytes.data(), bytes.size());
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const void* data, std::size_t size) {
    // Write beside the file, then swap it in: a failed write leaves the old
    // file whole.
    const std::string tmp = path + ".new";
    HANDLE h = CreateFileA(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    bool ok = size == 0 || (WriteFile(h, data, static_cast<DWORD>(size), &put, nullptr) && put == size);
    ok = FlushFileBuffers(h) && ok;
    CloseHandle(h);
    if (ok) ok = MoveFileExA(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) {
        // The caller learns why the write failed, not how the clean-up went.
        const DWORD why = GetLastError();
        DeleteFileA(tmp.c_str());
        SetLastError(why);
    }
    return ok;
}

const ConfigLayout& GetConfigLayout(ConfigLayoutId id) { return kLayouts[static_cast<int>(id)]; }

std::uint16_t ConfigChecksum(const void* bytes, std::size_t length) {
    if (length < 3) return 0;
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 2 < length; ++i) sum += p[i];
    return static_cast<std::uint16_t>(sum);
}

std::uint16_t GetConfigChecksumWord(const ConfigRecord& rec) {
    return GetU16LE(rec.checksum);
}

void ScrambleConfigPassword(char* field) {
    for (int i = 0; i < 8; ++i) field[i] = static_cast<char>(field[i] ^ kPasswordKey[i]);
}

int ConfigFromFileBytes(const std::uint8_t* data, std::size_t length, ConfigRecord& rec) {
    const ConfigLayout* lay = &kLayouts[3];
    for (int i = 0; i < 3; ++i)
        if (length == kLayouts[i].fileSize) lay = &kLayouts[i];
    std::memset(&rec, 0, sizeof rec);
    if (lay->fileSize == kConfigSize) {
        std::memcpy(Bytes(rec), data, length < kConfigSize ? length : kConfigSize);
    } else {
        MoveItems(*lay, const_cast<std::uint8_t*>(data), Bytes(rec), false);
    }
    if (length < 2 || std::memcmp(data, lay->stamp, 2) != 0) return kConfigBadStamp;
    if (ConfigChecksum(&rec, kConfigSize) != GetConfigChecksumWord(rec)) return kConfigBadChecksum;
    if (ConfigHasPasswordBlock(rec)) {
        // Hashed form: the old fields carry nothing.
        std::memset(rec.editPassword, 0, sizeof rec.editPassword);
        std::memset(rec.exitPassword, 0, sizeof rec.exitPassword);
    } else {
        ScrambleBoth(Bytes(rec), kLayouts[3]);
    }
    return kConfigOk;
}

std::vector<std::uint8_t> ConfigToFileBytes(const ConfigRecord& rec, ConfigLayoutId id) {
    const ConfigLayout& lay = GetConfigLayout(id);
    std::vector<std::uint8_t> out(lay.fileSize, 0);
    ConfigRecord copy = rec;
    if (id == ConfigLayoutId::L5) {
        std::memcpy(out.data(), Bytes(copy), kConfigSize);
    } else {
        MoveItems(lay, out.data(), Bytes(copy), true);
        // Bytes the layout does not carry stay zero.
    }
    std::memcpy(out.data(), lay.stamp, 2);
    if (id != ConfigLayoutId::L5 || !ConfigHasPasswordBlock(rec)) ScrambleBoth(out.data(), lay);
    std::uint16_t sum = ConfigChecksum(out.data(), out.size());
    PutU16LE(&out[lay.checksumAt], sum);
    return out;
}

int ReadConfigFile(const std::string& path, ConfigRecord& rec) {
    std::vector<std::uint8_t> bytes;
    bool opened = false;
    if (!ReadWholeFile(path, bytes, opened) || !opened) return kConfigMissing;
    // Decode into a scratch record so that a missing file leaves rec alone.
    ConfigRecord tmp;
    int r = ConfigFromFileBytes(bytes.data(), bytes.size(), tmp);
    rec = tmp;
    return r;
}

int WriteConfigFile(const std::string& path, ConfigRecord& rec) {
    ConfigRecord sealed = rec;
    if (!ConfigSealPasswords(sealed)) return 0;
    std::memcpy(sealed.stamp, "L5", 2);
    std::vector<std::uint8_t> bytes = ConfigToFileBytes(sealed, ConfigLayoutId::L5);
    if (!WriteWholeFile(path, bytes)) return 0;
    std::memcpy(sealed.checksum, bytes.data() + 12286, 2);
    rec = sealed;
    return 1;
}

std::string ForceExtension(const std::string& path, const std::string& ext) {
    std::size_t nameAt = 0;
    if (path.size() >= 2 && path[1] == ':') nameAt = 2;
    std::size_t slash = path.find_last_of('\\');
    if (slash != std::string::npos && slash + 1 > nameAt) nameAt = slash + 1;
    for (std::size_t i = nameAt; i < path.size(); ++i) {
        if (path[i] != '.' || (i + 1 < path.size() && path[i + 1] == '.')) continue;
        return path.substr(0, i + 1) + ext;
    }
    return path + "." + ext;
}

std::string ConfigPathForModule(const std::string& modulePath) { return ForceExtension(modulePath, "CFG"); }

int LoadSetupFile(const std::string& path, ConfigRecord& rec) {
    std::string p = ForceExtension(path, "CFG");
    std::vector<std::uint8_t> bytes;
    bool opened = false;
    if (!ReadWholeFile(p, bytes, opened) || !opened) {
        std::memset(&rec, 0, sizeof rec);
        return kConfigMissing;
    }
    int r = ConfigFromFileBytes(bytes.data(), bytes.size(), rec);
    if (r == kConfigOk) std::memcpy(rec.stamp, "L5", 2);
    return r;
}

int SaveSetupFile(const std::string& path, ConfigRecord& rec, ConfigLayoutId layout) {
    std::string p = ForceExtension(path, "CFG");
    if (layout != ConfigLayoutId::L5) {
        // An older layout only has the scrambled password fields: refuse
        // rather than drop a hashed password.
        for (ConfigPassword w : {ConfigPassword::Edit, ConfigPassword::Exit}) {
            const char* plain = w == ConfigPassword::Edit ? rec.editPassword : rec.exitPassword;
            const ConfigPasswordHash& h = w == ConfigPassword::Edit ? rec.passwords.edit : rec.passwords.exit;
            if (plain[0] == 0 && h.algorithm != 0 && ConfigHasPasswordBlock(rec))
                return kConfigPasswordNotKept;
        }
        return WriteWholeFile(p, ConfigToFileBytes(rec, layout)) ? 1 : 0;
    }
    return WriteConfigFile(p, rec);
}

namespace {
std::string FieldText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }
void PutField(char* field, std::size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size() < width ? text.size() : width - 1);
}
}  // namespace

PrinterSlot GetPrinterSlot(const ConfigRecord& rec, int slot) {
    PrinterSlot p;
    if (slot < 0 || slot >= kConfigSlots) return p;
    p.device = FieldText(rec.device[slot], kSlotTextSize);
    p.driverName = FieldText(rec.driver[slot].name, sizeof rec.driver[slot].name);
    p.charTable = rec.driver[slot].charTable;
    p.params = FieldText(rec.params[slot], kSlotTextSize);
    p.alias = FieldText(rec.alias[slot], kSlotTextSize);
    return p;
}

void SetPrinterSlot(ConfigRecord& rec, int slot, const PrinterSlot& value) {
    if (slot < 0 || slot >= kConfigSlots) return;
    PutField(rec.device[slot], kSlotTextSize, value.device);
    PutField(rec.driver[slot].name, sizeof rec.driver[slot].name, value.driverName);
    rec.driver[slot].charTable = value.charTable;
    PutField(rec.params[slot], kSlotTextSize, value.params);
    PutField(rec.alias[slot], kSlotTextSize, value.alias);
}

bool ConfigSlotInUse(const ConfigRecord& rec, int slot) {
    return slot >= 0 && slot < kConfigSlots && rec.driver[slot].name[0] != 0;
}

}  // namespace tg
