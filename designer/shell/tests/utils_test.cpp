// General utilities.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "oracle.h"
#include "tg_app_state.h"
#include "tg_clock.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_utils.h"

namespace {

TEST(Utils, Bytes) {
    std::uint8_t b[4] = {};
    tg::PutU16LE(b, 0x1234);
    EXPECT_EQ(b[0], 0x34);
    EXPECT_EQ(tg::GetU16LE(b), 0x1234);
    EXPECT_EQ(tg::PutU32LE(b, 0xA1B2C3D4), b);
    EXPECT_EQ(b[3], 0xA1);
    EXPECT_EQ(tg::GetU32LE(b), 0xA1B2C3D4u);
    EXPECT_EQ(tg::MemCompare("ab", "ac", 0), 0);
    EXPECT_EQ(tg::MemCompare("ab", "ac", 2), 1);
    EXPECT_EQ(tg::MemCompare("ab", "ab", 2), 0);

    std::uint8_t w[4] = {1, 2, 3, 4}, out[4];
    tg::SwapBytes16(out, w, 2, 0x0080, 0x8000);
    EXPECT_EQ(std::memcmp(out, "\x02\x01\x04\x03", 4), 0);
    tg::SwapBytes16(w, w, 2, 0x0080, 0x0080);
    EXPECT_EQ(std::memcmp(w, "\x01\x02\x03\x04", 4), 0);
    tg::SwapBytes16(out, w, 1, 0x0080, 0x0001);   // other pairs reverse the bits
    EXPECT_EQ(tg::GetU16LE(out), 0x8040);   // 0x0201 bit-reversed
}

TEST(Utils, Strings) {
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    tg::StrCopyN(buf, "abcdef", 3);
    EXPECT_EQ(std::string(buf, 4), "abcx");   // no terminator after n bytes
    tg::StrCopyN(buf, "ab", 5);
    EXPECT_STREQ(buf, "ab");
    std::strcpy(buf, "   ");
    tg::TrimRight(buf);
    EXPECT_STREQ(buf, "");
    std::strcpy(buf, "abc");
    tg::PadRight(buf, 5);
    EXPECT_STREQ(buf, "abc  ");
    tg::PadRight(buf, 2);
    EXPECT_STREQ(buf, "abc  ");
    EXPECT_EQ(tg::FindText("", ""), nullptr);
    const char* t = "hello";
    EXPECT_EQ(tg::FindText(t, ""), t);
    EXPECT_EQ(tg::FindText(t, "ll"), t + 2);
    EXPECT_EQ(tg::ContainsText(t, "z"), 0);
    tg::SubstituteArg("a%%b%%", "X", buf);
    EXPECT_STREQ(buf, "aXbX");
    EXPECT_EQ(tg::HexCharValue('f'), 15);
    EXPECT_EQ(tg::HexCharValue('G'), -1);
    std::uint8_t byte = 0;
    EXPECT_EQ(tg::ParseHexByte("7e", &byte), 1);
    EXPECT_EQ(byte, 0x7E);
    EXPECT_EQ(tg::ParseHexByte("7g", &byte), 0);
    EXPECT_EQ(tg::HasStarDollar("a*$b"), 1);
    EXPECT_EQ(tg::HasStarDollar("a$*b"), 0);
    std::strcpy(buf, "1,234.5");
    tg::RemoveDecimalPoint(buf, ';');
    EXPECT_STREQ(buf, "1234.5");
    char line[16];
    EXPECT_EQ(tg::CopyLine(line, "ab\r\ncd"), 4);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(tg::CopyLine(line, "ab\ncd"), 5);
    EXPECT_EQ(tg::CopyLine(line, "ab\rcd"), 3);
    char* list[2] = {static_cast<char*>(std::malloc(4)), nullptr};
    tg::FreeTextList(list, 2);
    EXPECT_EQ(list[0], nullptr);
}

TEST(Utils, ParseNumbers) {
    struct { const char* text; int ok; int v; } cases[] = {
        {"- 12", 1, -12}, {"12x", 0, -1}, {"", 0, 0}, {"7 8", 1, 7}, {"  42", 1, 42},
        {"-x", 0, 1},     {"-", 0, 0},    {"- ", 0, 0},  {"2147483647", 1, 2147483647},
        {"-2147483648", 1, -2147483647 - 1}, {"2147483648", 0, 0}, {"99999999999999", 0, 0},
    };
    for (const auto& c : cases) {
        int ok = 9;
        EXPECT_EQ(tg::ParseSignedInt(c.text, &ok), c.v) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    int ok = 9;
    EXPECT_EQ(tg::ParseHexValue(" ff ", &ok), 0xFFu);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(tg::ParseHexValue("", &ok), 0u);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(tg::ParseHexValue("1g", &ok), 0u);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(tg::ParseHexValue("ffffffff", &ok), 0xFFFFFFFFu);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(tg::ParseHexValue("100000000", &ok), 0u);
    EXPECT_EQ(ok, 0);
}

TEST(Utils, OemAnsiSpecialPairs) {
    char out[4];
    tg::AnsiToOem("\xD8\xF8", out);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 157);
    EXPECT_EQ(static_cast<unsigned char>(out[1]), 155);
    char back[4];
    tg::OemToAnsi(out, back);
    EXPECT_STREQ(back, "\xD8\xF8");
}

TEST(Utils, Paths) {
    EXPECT_STREQ(tg::FileNamePart("c:name"), "c:name");
    EXPECT_STREQ(tg::FileNamePart("C:name"), "name");
    EXPECT_STREQ(tg::FileNamePart("C:\\a\\b.lbl"), "b.lbl");
    EXPECT_EQ(tg::FindExtensionDot("..\\a.lbl"), 4);
    EXPECT_EQ(tg::FindExtensionDot("abc"), -1);
    char p[260];
    EXPECT_STREQ(tg::MakePath(p, "A.LBL", "C:\\LABELS\\"), "C:\\LABELS\\A.LBL");
    EXPECT_STREQ(tg::MakePath(p, "A.LBL", "C:\\LABELS"), "C:\\LABELS\\A.LBL");
    EXPECT_STREQ(tg::MakePath(p, "A.LBL", ""), "A.LBL");
    std::strcpy(p, "C:\\x.y\\name.lbl");
    tg::ReplaceExtension(p, "TMP");
    EXPECT_STREQ(p, "C:\\x.y\\name.TMP");
    std::strcpy(p, "C:\\x.y\\name");
    tg::ReplaceExtension(p, "TMP");
    EXPECT_STREQ(p, "C:\\x.y\\name.TMP");
    std::strcpy(p, "name");
    EXPECT_STREQ(tg::DefaultExtension(p, ".LBL"), "name.LBL");
    std::strcpy(p, "dir.x\\name");
    EXPECT_STREQ(tg::DefaultExtension(p, "LBL"), "dir.x\\name");
    std::string longName(300, 'n');
    EXPECT_EQ(std::strlen(tg::MakePath(p, longName.c_str(), "C:\\d")), 259u);
    std::strcpy(p, std::string(258, 'x').c_str());
    tg::ReplaceExtension(p, "LONGEXT");
    EXPECT_EQ(std::strlen(p), 259u);
    std::strcpy(p, "a.log");
    EXPECT_STREQ(tg::QualifyPath(p, "C:\\prog"), "C:\\prog\\a.log");
    std::strcpy(p, "C:\\d\\a.log");
    EXPECT_STREQ(tg::QualifyPath(p, "C:\\prog"), "a.log");
}

TEST(Utils, ProgramDirectory) {
    EXPECT_EQ(tg::ProgramDirectoryOf("C:\\Tagdesk.exe"), "C:\\");
    EXPECT_EQ(tg::ProgramDirectoryOf("C:\\Tagmaro\\Tagdesk.exe"), "C:\\Tagmaro");
    EXPECT_EQ(tg::ProgramDirectoryOf("\\\\srv\\share\\Tagdesk.exe"), "\\\\srv\\share");
}

TEST(Utils, FileSearch) {
    std::string dir = tgtest::TempDir("shell_utils_find");
    CreateDirectoryA((dir + "\\sub.lng").c_str(), nullptr);
    for (const char* n : {"\\a.lng", "\\b.lng", "\\c.txt"}) std::ofstream(dir + n) << "x";
    char out[260];
    std::set<std::string> found;
    for (int r = tg::FindFirstMatchingFile((dir + "\\*.lng").c_str(), out); r; r = tg::FindNextMatchingFile(out))
        found.insert(out);
    EXPECT_EQ(found, (std::set<std::string>{dir + "\\a.lng", dir + "\\b.lng"}));
    EXPECT_EQ(tg::FindNextMatchingFile(out), 0);
    EXPECT_EQ(tg::FindFirstMatchingFile((dir + "\\*.none").c_str(), out), 0);
}

std::string Envelope(const char* text) {
    HGLOBAL h = tg::MakeStructuredData(text);
    if (!h) return "<null>";
    std::string s(static_cast<const char*>(GlobalLock(h)));
    EXPECT_EQ(GlobalSize(h) >= s.size() + 1, true);
    GlobalUnlock(h);
    GlobalFree(h);
    return s;
}

TEST(Utils, StructuredData) {
    EXPECT_EQ(Envelope("AB\r\nCD"), "[)>\x1e" "05\x1d" "AB\x1d" "CD\x1e\x04");
    EXPECT_EQ(Envelope(""), "[)>\x1e" "05\x1d\x1e\x04");
    EXPECT_EQ(Envelope("\r\n\r\nX\r\n"), "[)>\x1e" "05\x1d" "X\x1e\x04");
    // An envelope larger than the block is refused, not written past it.
    std::string big(70000, 'A');
    EXPECT_EQ(Envelope(big.c_str()), "<null>");
    std::string fits(65536 - 10, 'A');
    EXPECT_EQ(Envelope(fits.c_str()).size(), 65536u - 1);
}

TEST(Utils, MetafileThroughAGlobalBlock) {
    HDC dc = CreateMetaFileA(nullptr);
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 100, 50);
    HMETAFILE mf = CloseMetaFile(dc);
    UINT bytes = GetMetaFileBitsEx(mf, 0, nullptr);
    ASSERT_GT(bytes, 0u);
    HGLOBAL block = tg::MetafileToGlobal(mf);   // deletes mf
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block) >= bytes, true);
    HMETAFILE back = tg::GlobalToMetafile(block);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(GetMetaFileBitsEx(back, 0, nullptr), bytes);
    DeleteMetaFile(back);
    GlobalFree(block);
    EXPECT_EQ(tg::IsWindowsNtPlatform(), 1);
    EXPECT_EQ(tg::IsWindows9x(), 0);
}

TEST(Utils, DoubleByteText) {
    EXPECT_EQ(tg::CountDbcsChars("\x82\xA0\x41", 3, 81), 2);
    EXPECT_EQ(tg::CountDbcsChars("\x82\xA0\x41", 3, 1), 3);
    EXPECT_EQ(tg::IsSjisLeadByte(0x9F), 1);
    EXPECT_EQ(tg::IsSjisLeadByte(0xA0), 0);
    EXPECT_EQ(tg::IsKoreanLeadByte(0xFD), 1);
    EXPECT_EQ(tg::IsChineseLeadByte(0xFE), 1);
    LOGFONTA f{};
    f.lfCharSet = DEFAULT_CHARSET;
    std::strcpy(f.lfFaceName, "Arial");
    EXPECT_EQ(tg::IsSjisText(f, 81), 1);
    EXPECT_EQ(tg::IsSjisText(f, 49), 0);
    f.lfCharSet = ANSI_CHARSET;
    std::strcpy(f.lfFaceName, "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e");
    EXPECT_EQ(tg::IsSjisText(f, 1), 1);
    EXPECT_EQ(tg::IsKoreanText(f, 1), 0);
    f.lfCharSet = HANGUL_CHARSET;
    EXPECT_EQ(tg::IsKoreanText(f, 1), 1);
}

}  // namespace

// The date stamp and the local-time record read the one clock.
TEST(Utils, TimeRecordsFollowThePinnedClock) {
    tg::SetFixedClock(2024, 2, 29, 23, 58, 7);
    tg::DateStamp stamp{};
    tg::GetDateStamp(&stamp);
    EXPECT_EQ(stamp.year, 2024);
    EXPECT_EQ(stamp.month, 2);
    EXPECT_EQ(stamp.day, 29);
    EXPECT_EQ(stamp.dayOfWeek, 4);  // a Thursday
    EXPECT_EQ(stamp.hour, 23);
    EXPECT_EQ(stamp.minute, 58);
    EXPECT_EQ(stamp.second, 7);
    int fields[tg::kTimeFieldCount] = {};
    tg::GetLocalTimeFields(fields);
    const int want[tg::kTimeFieldCount] = {29, 4, 2, 2024, 23, 58, 7};
    for (int i = 0; i < tg::kTimeFieldCount; ++i) EXPECT_EQ(fields[i], want[i]) << i;
    tg::SetClock(nullptr);
}

// InitAppState sets the record's start values whatever it held before.
TEST(Utils, InitAppStateSetsTheStartValues) {
    static tg::AppState app;
    std::memset(static_cast<void*>(&app), 0x5A, sizeof app);
    tg::ProgramInfo program;
    tg::OptionsRecord options;
    tg::InitAppState(app, &program, &options);
    EXPECT_EQ(app.program, &program);
    EXPECT_EQ(app.options, &options);
    EXPECT_EQ(app.savedViewMode, 140u);
    EXPECT_EQ(app.untitled, 1u);
    EXPECT_EQ(app.print.copies, 1u);
    EXPECT_EQ(app.print.resetJob, 1u);
    EXPECT_EQ(app.timerId, 2u);
    EXPECT_EQ(app.unit, 2200u);
    EXPECT_EQ(app.savedZoomLevel, -1);
    EXPECT_EQ(app.printEngineValues[0], -1);
    EXPECT_EQ(app.lastValue, 1u);
    EXPECT_EQ(app.setupSheetBytes[0], 1);
    EXPECT_EQ(app.setupSheetBytes[1], 1);
    EXPECT_EQ(app.clipboardFormats[0], 0u);
    EXPECT_EQ(app.clipboardFormats[1], 0u);
    EXPECT_EQ(app.mainWindow, nullptr);
    EXPECT_EQ(app.viewMode, 0u);
    EXPECT_EQ(app.labelFileName[0], '\0');
}
