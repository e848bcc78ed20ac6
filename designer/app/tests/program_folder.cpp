#include "program_folder.h"

#include <algorithm>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "oracle.h"
#include "tg_config.h"
#include "tg_label_doc.h"
#include "tg_model.h"

namespace tgtest_app {

std::string BinDir() {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string bin(self);
    return bin.substr(0, bin.find_last_of('\\'));
}

std::string RunDir() { return BinDir() + "\\..\\run"; }

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

std::string CopyOfRunFolder(const std::string& name) {
    const std::string dir = tgtest::TempDir(name);
    for (const std::string& file : FilesIn(RunDir()))
        CopyFileA((RunDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE);
    return dir;
}

int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

std::uint64_t LastWrite(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
    return (static_cast<std::uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string Ini(const std::string& folder, const char* section, const char* key) {
    const std::string path = folder + "\\label.ini";
    // The system keeps a parsed copy of the file and trusts it while the
    // file's time is the same; the program's writes within one clock tick
    // would then stay unseen, so the copy is dropped before each read.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    char value[512] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, path.c_str());
    return value;
}

void WriteConfig(const std::string& folder, const FolderOptions& options) {
    const std::string path = folder + "\\Tagdesk.CFG";
    DeleteFileA(path.c_str());
    if (options.config == ConfigState::Missing) return;
    tg::SetConfigHashIterations(0);  // the program takes only the iteration counts it writes itself
    tg::ConfigRecord rec{};
    std::memcpy(rec.stamp, "L5", 2);
    tg::PrinterSlot slot;
    slot.driverName = options.driver;
    slot.device = options.device.empty() ? folder + "\\out.prn" : options.device;
    slot.params = options.driverParams;
    tg::SetPrinterSlot(rec, 0, slot);
    if (!options.editPassword.empty()) tg::ConfigSetPassword(rec, tg::ConfigPassword::Edit, options.editPassword.c_str());
    if (!options.exitPassword.empty()) tg::ConfigSetPassword(rec, tg::ConfigPassword::Exit, options.exitPassword.c_str());
    tg::WriteConfigFile(path, rec);
    if (options.config == ConfigState::Good) return;
    std::string bytes = ReadText(path);
    if (options.config == ConfigState::BadChecksum) bytes[100] ^= 0x5A;
    if (options.config == ConfigState::BadStamp) bytes[1] = '4';
    WriteText(path, bytes);
}

bool WriteLabelOf(const std::string& path, const std::function<void()>& addFields) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    addFields();
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

bool WriteTestLabel(const std::string& path, int across, int down, const std::string& value, int fontNumber,
                    const std::string& driverName) {
    return WriteLabelOf(path, [&] {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "T1", 2);
        std::memcpy(kd.text.value, value.c_str(), std::min(value.size(), sizeof kd.text.value - 1));
        kd.text.fontNumber = static_cast<std::int16_t>(fontNumber);
        tg::AddField(50, 50, 400, 150, &kd, tg::kKindText, 0, 0, 0, 0);
        tg::Model().settings.across = static_cast<std::uint8_t>(across);
        tg::Model().settings.down = static_cast<std::uint8_t>(down);
        char* name = tg::Model().settings.driverName;
        std::snprintf(name, sizeof tg::Model().settings.driverName, "%s", driverName.c_str());
    });
}

tg::KindData WindowsFontText(const char* name, const char* value) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, value);
    kd.text.marker = ' ';
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.widthSize = 0x4000;
    kd.text.heightSize = 0x4000 | 70;
    kd.text.driverSizeCode = 400;
    return kd;
}

tg::KindData WindowsFontMultiText(const char* name) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    kd.multi.alignment = 1561;
    kd.multi.style = 0x1000;
    kd.multi.heightSize = 0x4000 + 35;
    kd.multi.widthSize = 0x4000;
    kd.multi.driverSizeCode = 400;
    kd.multi.marker = ' ';
    return kd;
}

tg::KindData PrinterFontText(const char* name, const char* value, char marker, const char* mask) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, value);
    std::strcpy(kd.text.mask, mask);
    kd.text.marker = marker;
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.fontNumber = 1;
    kd.text.widthSize = 301;
    kd.text.heightSize = 351;
    kd.text.driverSizeCode = 400;
    return kd;
}

bool WriteLinkedLabel(const std::string& path, const char* lotValue) {
    return WriteLabelOf(path, [&] {
        tg::KindData lot = PrinterFontText("LOT", lotValue, ' ', "");
        tg::AddField(50, 50, 400, 150, &lot, tg::kKindText, 0, 0, 0, 0);
        tg::KindData stamp = PrinterFontText("STAMP", "old", '"', "**********");
        tg::SetFieldSourceName(tg::kKindText, stamp, "LOT", 1);
        tg::AddField(50, 200, 400, 300, &stamp, tg::kKindText, 0, 0, 0, 0);
        tg::KindData src = PrinterFontText("SRC", "0042", ' ', "");
        tg::AddField(50, 350, 400, 450, &src, tg::kKindText, 0, 0, 0, 0);
        tg::KindData counter = PrinterFontText("&SRC", "0000", '"', "^^^^");
        tg::AddField(50, 500, 400, 600, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    });
}

std::string MakeProgramFolder(const std::string& name, const FolderOptions& options) {
    char full[MAX_PATH] = {};
    GetFullPathNameA(tgtest::TempDir(name).c_str(), sizeof full, full, nullptr);
    const std::string dir = full;
    const std::string bin = BinDir();
    for (const char* file : {"Tagdesk.exe", "Strikod.dll", "Emblic.dll", "Metrola.dll", "LTESTORD.D32"})
        if (!CopyFileA((bin + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE))
            std::fprintf(stderr, "%s not copied into %s: error %lu\n", file, dir.c_str(),
                         static_cast<unsigned long>(GetLastError()));
    if (options.languageFiles)
        for (const char* file : {"eng.lng", "dem.lng"})
            CopyFileA((bin + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE);
    std::string ini = "[Language]\r\n";
    if (!options.countryDll.empty()) ini += "CountryDLL=" + options.countryDll + "\r\n";
    ini += "[VIEW]\r\nSkipOpenNewScreen=" + std::string(options.skipStartScreen ? "1" : "0") + "\r\n";
    ini += options.moreIni;
    WriteText(dir + "\\label.ini", ini);
    WriteConfig(dir, options);
    const std::string log = dir + "\\driver.log";
    DeleteFileA(log.c_str());
    SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", log.c_str());
    return dir;
}

std::vector<tg::FieldRecord> UsedFieldsOf(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "USED.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    tg::ResetModel();
    tg::ResetDoc();
    return used;
}

}  // namespace tgtest_app
