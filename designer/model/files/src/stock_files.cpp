// Stock files: a label file header alone, in the program directory.
#include <algorithm>
#include <cstring>

#include "files_internal.h"

namespace tg {

namespace files {

void StockBlockFromLinks(StockBlock& o, const StockPart& s) {
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.extraFile, s.extraFile, sizeof o.extraFile);
    o.extraFile[sizeof o.extraFile - 1] = 0;
    o.length = s.length;
    o.mediaTracking = s.mediaTracking;
    o.setting59 = s.setting135;
    o.offset60 = s.offset136;
    o.offset62 = s.offset138;
    o.setting64 = s.setting140;
    o.printMode = s.printMode;
    o.mediaType = s.mediaType;
    o.setting68 = s.setting144;
    o.setting69 = s.setting145;
    o.flip = s.flip;
    o.doubleCut = s.doubleCut;
    o.tubeDiameter = s.tubeDiameter;
    o.tubeLength = s.tubeLength;
    o.tubePosition = s.tubePosition;
    o.sheetValue = static_cast<std::uint16_t>(s.sheetValueLow | (s.sheetValueHigh << 8));
}

void LinksFromStockBlock(StockPart& s, const StockBlock& o) {
    std::memcpy(s.extraFile, o.extraFile, sizeof s.extraFile);
    s.length = o.length;
    s.mediaTracking = o.mediaTracking;
    s.setting135 = o.setting59;
    s.offset136 = o.offset60;
    s.offset138 = o.offset62;
    s.setting140 = o.setting64;
    s.printMode = o.printMode;
    s.mediaType = o.mediaType;
    s.setting144 = o.setting68;
    s.setting145 = o.setting69;
    s.flip = o.flip;
    s.doubleCut = o.doubleCut;
    s.tubeDiameter = o.tubeDiameter;
    s.tubeLength = o.tubeLength;
    s.tubePosition = o.tubePosition;
    s.sheetValueLow = static_cast<std::uint8_t>(o.sheetValue & 0xFF);
    s.sheetValueHigh = static_cast<std::uint8_t>(o.sheetValue >> 8);
}

}  // namespace files

namespace {

std::string ProgramDirectory() {
    LabelDoc& d = Doc();
    if (!d.programDirectory.empty()) return d.programDirectory;
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir = path;
    std::size_t cut = dir.find_last_of('\\');
    return cut == std::string::npos ? "." : dir.substr(0, cut == 2 ? 3 : cut);
}

std::string Upper(std::string s) {
    CharUpperBuffA(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Sets the stock name of both copies of the settings (8 bytes, no NUL
// when it fills them).
void SetStockName(const std::string& name) {
    LabelSettings& s = Model().settings;
    std::memset(s.stockName, 0, sizeof s.stockName);
    std::memcpy(s.stockName, name.data(), std::min(name.size(), sizeof s.stockName));
    std::memcpy(Doc().setup.stockName, s.stockName, sizeof s.stockName);
}

}  // namespace

std::string StockFilePath(const char* stockName) {
    std::string name = Upper(stockName ? stockName : "");
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name = name.substr(0, dot) + ".STK";
    else
        name += ".STK";
    std::string dir = ProgramDirectory();
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir + name;
}

int ReadStockFile(const char* fileName) {
    LabelDoc& d = Doc();
    std::string path = fileName ? fileName : d.openFile;
    std::vector<std::uint8_t> bytes;
    if (!ReadFileHead(path.c_str(), kHeaderSize, bytes)) {
        if (fileName) return 0;
        files::ErrorMessage("read:stock");
        return 0;
    }
    if (bytes.size() < kHeaderSize) {
        files::ErrorMessage("read:stock");
        return 0;
    }
    LabelFileHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kLabelMagic, 4) != 0) {
        files::Message(kMsgNotLabel, path.c_str(), MB_OK | MB_ICONSTOP);
        return 0;
    }
    ModelState& m = Model();
    m.settings = h.settings;
    files::LinksFromStockBlock(m.links.stock, h.stock);
    d.setup = m.settings;
    return 1;
}

int WriteStockFile(const char* path) {
    ModelState& m = Model();
    LabelFileHeader h{};
    std::memcpy(h.magic, kLabelMagic, 4);
    h.settings = m.settings;
    h.entries = 0;
    h.version[0] = kVersionHigh;
    h.version[1] = kVersionLow;
    files::StockBlockFromLinks(h.stock, m.links.stock);
    std::vector<std::uint8_t> bytes(kHeaderSize);
    std::memcpy(bytes.data(), &h, kHeaderSize);
    if (!ReplaceFileWith(path, bytes)) {
        files::Message(kMsgInfo, "write:stock", MB_OK | MB_ICONSTOP);
        return 0;
    }
    return 1;
}

// The target must be creatable; an existing file is left as it is until
// the new bytes replace it.
static bool CanCreate(const std::string& path) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    CloseHandle(f);
    return true;
}

int CreateStockFile(const char* stockName) {
    std::string path = StockFilePath(stockName);
    if (!CanCreate(path)) {
        files::Message(kMsgCannotCreateStock, path.c_str(), MB_OK | MB_ICONSTOP);
        return 0;
    }
    return WriteStockFile(path.c_str());
}

int SaveStockNamed(const std::string& file, char* name) {
    if (!CanCreate(file)) {
        files::Beep();
        files::Message(kMsgCannotCreate, file.c_str(), MB_OK | MB_ICONSTOP);
        return 0;
    }
    std::string base = file;
    std::size_t cut = base.find_last_of("\\/:");
    if (cut != std::string::npos) base = base.substr(cut + 1);
    std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    std::memset(name, 0, std::min<std::size_t>(base.size() + 1, MAX_PATH));
    std::memcpy(name, base.c_str(), std::min<std::size_t>(base.size(), MAX_PATH - 1));
    SetStockName(base);
    return WriteStockFile(file.c_str());
}

}  // namespace tg
