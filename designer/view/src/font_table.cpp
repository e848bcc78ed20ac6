#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tg_app_state.h"
#include "tg_view.h"

namespace tgview {
namespace {

constexpr int kFaceProbeHeight = 20;
constexpr DWORD kOs2Tag = 0x322F534F;          // "OS/2" as GetFontData takes it
constexpr DWORD kOs2MinLength = 82;
constexpr std::size_t kCodePageRangeOffset = 78;
constexpr std::uint32_t kWesternBit = 0x1;
constexpr std::uint8_t kHashBit = 0x80;
constexpr const char* kFallbackFace = "Arial";

struct FontTableState {
    bool loaded = false;
    std::vector<std::string> entries;
};
FontTableState g_table;

struct MapCache {
    bool valid = false;
    std::string stored;
    std::uint8_t hash = 0;
    std::string result;
};
MapCache g_mapCache;

int g_defaultCharset = -1;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string WithoutPrefix(const std::string& name) {
    return name.size() >= 4 && name[0] == ':' && name[1] == ':' ? name.substr(4) : name;
}

struct EnumContext {
    HDC dc;
    std::vector<std::string>* table;
};

std::uint32_t FaceCodePages(HDC dc, const char* face) {
    HFONT font = CreatePlainFont(face, kFaceProbeHeight);
    if (!font) return 0;
    HGDIOBJ old = SelectObject(dc, font);
    std::uint32_t bits = 0;
    const DWORD length = GetFontData(dc, kOs2Tag, 0, nullptr, 0);
    if (length != GDI_ERROR && length >= kOs2MinLength) {
        std::vector<std::uint8_t> os2(length);
        if (GetFontData(dc, kOs2Tag, 0, os2.data(), length) == length) {
            const std::uint8_t* p = os2.data() + kCodePageRangeOffset;
            bits = (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
                   (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
            bits |= kWesternBit;
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    return bits;
}

int CALLBACK AddTrueTypeFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param) {
    auto* ctx = reinterpret_cast<EnumContext*>(param);
    if (!(type & TRUETYPE_FONTTYPE)) return 1;
    if (ctx->table->size() >= kFontTableStop) return 0;
    const std::string face(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    const std::uint32_t bits = FaceCodePages(ctx->dc, face.c_str());
    if (bits) AddFaceEntries(*ctx->table, face, bits);
    else if (ctx->table->size() < kFontTableRoom) ctx->table->push_back(face);
    return 1;
}

const std::vector<CharsetRow> kCharsets = {
    {0x1, "Western", 0},
    {0x2, "Central Europe", 238},
    {0x4, "Cyrillic", 204},
    {0x8, "Greek", 161},
    {0x10, "Turkish", 162},
    {0x20, "Hebrew", 177},
    {0x40, "Arabic", 178},
    {0x80, "Baltic", 186},
    {0x100, "Vietnamese", 163},
    {0x20000, "JIS/Japan", 128},
    {0x80000, "Korean", 129},
    {0x100000, "Chinese Tradisjonal", 136},
    {0x40000, "Chinese Simplified", 134},
    {0x80000000, "Symbol", 2},
    {0x10000, "Thai", 222},
};

struct CountryCharset {
    int country;
    int charset;
};
const CountryCharset kCountryCharsets[] = {
    {7, 204},   {373, 204}, {375, 204}, {380, 204}, {20, 178},  {98, 178},  {213, 178}, {216, 178},
    {962, 178}, {963, 178}, {964, 178}, {965, 178}, {967, 178}, {968, 178}, {971, 178}, {973, 178},
    {974, 178}, {30, 161},  {36, 238},  {40, 238},  {48, 238},  {355, 238}, {381, 238}, {385, 238},
    {386, 238}, {387, 238}, {420, 238}, {421, 238}, {66, 222},  {81, 128},  {82, 129},  {850, 129},
    {86, 134},  {90, 162},  {370, 186}, {371, 186}, {372, 186}, {972, 177},
};

}  // namespace

const std::vector<CharsetRow>& CharsetTable() { return kCharsets; }

void AddFaceEntries(std::vector<std::string>& table, const std::string& face, std::uint32_t codePageBits) {
    codePageBits |= kWesternBit;
    for (const CharsetRow& row : kCharsets) {
        if (!(codePageBits & row.codePageBit)) continue;
        // A face adding entries near the room left stops there.
        if (table.size() >= kFontTableRoom) return;
        if (row.charset == 0) {
            table.push_back(face.substr(0, kFontEntryBytes - 1));
        } else {
            char entry[kFontEntryBytes] = {};
            std::snprintf(entry, sizeof entry, "::%02x%s", row.charset, face.c_str());
            table.push_back(entry);
        }
    }
}

void LoadFontTable() {
    if (g_table.loaded) return;
    g_table.entries.clear();
    g_table.entries.reserve(kFontTableRoom);
    HDC dc = GetDC(nullptr);
    if (dc) {
        EnumContext ctx{dc, &g_table.entries};
        EnumFontsA(dc, nullptr, AddTrueTypeFace, reinterpret_cast<LPARAM>(&ctx));
        ReleaseDC(nullptr, dc);
    }
    g_table.entries.shrink_to_fit();
    g_table.loaded = true;
}

void FreeFontTable() {
    g_table = FontTableState{};
    g_mapCache = MapCache{};
}

bool FontTableLoaded() { return g_table.loaded; }
const std::vector<std::string>& FontTableEntries() { return g_table.entries; }

void SetFontTableForTest(const std::vector<std::string>& entries) {
    g_table.entries = entries;
    g_table.loaded = true;
    g_mapCache = MapCache{};
}

std::uint8_t FontNameHash(const char* name) {
    unsigned sum = 0;
    for (const char* p = name; p && *p; ++p) sum += static_cast<unsigned char>(*p);
    return static_cast<std::uint8_t>((sum & 0xFF) | kHashBit);
}

int FontNameEqual(const char* a, const char* b) {
    if (!a || !*a || !b) return 0;
    for (std::size_t i = 0; i < kStoredFaceChars; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return 0;
        if (!ca) return 1;
    }
    return 1;
}

std::string MapFontFace(const char* storedName, std::uint8_t storedHash) {
    const std::string stored(storedName ? storedName : "", storedName ? strnlen(storedName, kStoredFaceChars) : 0);
    if (g_mapCache.valid && g_mapCache.stored == stored && g_mapCache.hash == storedHash) return g_mapCache.result;
    std::string result = kFallbackFace;
    const bool storedHasPrefix = stored.size() >= 2 && stored[0] == ':' && stored[1] == ':';
    const std::string* first = nullptr;
    const std::string* taken = nullptr;
    if (g_table.loaded) {
        for (const std::string& entry : g_table.entries) {
            const std::string compared = storedHasPrefix ? entry : WithoutPrefix(entry);
            if (!FontNameEqual(stored.c_str(), compared.c_str())) continue;
            if (!first) first = &entry;
            if (storedHash > 127 && storedHash == FontNameHash(entry.c_str())) {
                taken = &entry;
                break;
            }
        }
    }
    if (taken) result = *taken;
    else if (first) result = *first;
    g_mapCache = MapCache{true, stored, storedHash, result};
    return result;
}

void StripCharsetPrefix(char* name) {
    if (name && name[0] == ':' && name[1] == ':') {
        const std::size_t n = std::strlen(name);
        const std::size_t cut = std::min<std::size_t>(4, n);
        std::memmove(name, name + cut, n - cut + 1);
    }
}

int CharsetOfFace(const char* name) {
    const char* p = name ? std::strstr(name, "::") : nullptr;
    if (!p) return DefaultCharsetFromLocale();
    const int hi = HexValue(p[2]), lo = hi >= 0 ? HexValue(p[3]) : -1;
    if (hi < 0 || lo < 0) return DefaultCharsetFromLocale();
    return hi * 16 + lo;
}

std::string CharsetName(int charset) {
    if (charset == 0) return {};
    for (const CharsetRow& row : kCharsets)
        if (row.charset == charset) return row.name;
    return {};
}

int CharsetByName(const std::string& name) {
    for (const CharsetRow& row : kCharsets)
        if (name == row.name) return row.charset;
    return 0;
}

std::string FaceDisplayName(const std::string& entry) {
    if (entry.size() >= 4 && entry[0] == ':' && entry[1] == ':') {
        const int hi = HexValue(entry[2]), lo = HexValue(entry[3]);
        const std::string face = entry.substr(4);
        const std::string set = hi >= 0 && lo >= 0 ? CharsetName(hi * 16 + lo) : std::string();
        return set.empty() ? face : face + " [" + set + "]";
    }
    return entry;
}

void StripBracketSuffix(char* name) {
    if (char* p = name ? std::strstr(name, " [") : nullptr) *p = '\0';
}

std::string ExtractBracketText(const std::string& text) {
    const std::size_t open = text.find('[');
    if (open == std::string::npos) return {};
    const std::size_t close = text.find(']', open + 1);
    return text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

int DefaultCharsetFromCountry(int country) {
    for (const CountryCharset& c : kCountryCharsets)
        if (c.country == country) return c.charset;
    return DEFAULT_CHARSET;
}

int DefaultCharsetFromLocale() {
    if (g_defaultCharset < 0) {
        char text[8] = {};
        g_defaultCharset = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, sizeof text)
                               ? DefaultCharsetFromCountry(std::atoi(text))
                               : DEFAULT_CHARSET;
    }
    return g_defaultCharset;
}

std::string GetFieldFontName(const tg::FieldRecord& record) {
    int font = -1;
    if (record.kind == tg::kKindText || record.kind == tg::kKindCounterText) font = record.kd.text.fontNumber;
    else if (record.kind == tg::kKindMultiText) font = record.kd.multi.fontNumber;
    else return {};
    if (!(record.overrideFlags & 1) && font != 0) return {};
    char stored[kStoredFaceChars + 1] = {};
    std::memcpy(stored, record.fontName, kStoredFaceChars);
    return MapFontFace(stored, record.faceCheck);
}

}  // namespace tgview
