// Paragraph extraction from texts and files in their three codings, the
// bounded output block, and the measuring of multi-line texts with tabs.
#include <gtest/gtest.h>

#include "oracle.h"
#include "refresh_fixture.h"
#include "tg_paragraphs.h"

using namespace tg;
using tgrtest::RefreshTest;

namespace {

struct ExtractCase {
    const char* name;
    std::string text;
    int skip, count;
    bool wrap, whole;
    int length;
    std::string expected;
};

ParagraphOptions Options(const ExtractCase& c) {
    ParagraphOptions o;
    o.skip = c.skip;
    o.count = c.count;
    o.wrap = c.wrap;
    o.wholeParagraph = c.whole;
    o.lineLength = c.length;
    o.ansi = true;
    return o;
}

TEST(Paragraphs, Extraction) {
    const std::string file = "A1\r\nA2\r\n\r\nB1\r\n\r\nC1";
    const ExtractCase cases[] = {
        {"skip one, take one", file, 1, 1, false, false, 0, "B1\r\n"},
        {"everything", file, 0, 0, false, false, 0, "A1\r\nA2\r\n \r\nB1\r\n \r\nC1\r\n"},
        {"the first paragraph", file, 0, 1, false, false, 0, "A1\r\nA2\r\n"},
        {"skip two", file, 2, 0, false, false, 0, "C1\r\n"},
        {"skip past the end", file, 5, 0, false, false, 0, ""},
        {"wrap at a blank", "one two three", 0, 0, true, false, 10, "one two\r\nthree\r\n"},
        {"ten characters are cut too", "three four", 0, 0, true, false, 10, "three\r\nfour\r\n"},
        {"a long word is cut", "abcdefgh", 0, 0, true, false, 5, "abcde\r\nfgh\r\n"},
        {"punctuation stays", "one,two three", 0, 0, true, false, 6, "one,\r\ntwo\r\nthree\r\n"},
        {"a break after a cut belongs to it", "abcde\r\nfg", 0, 0, true, false, 5, "abcde\r\nfg\r\n"},
        {"whole paragraph", "one two\r\nthree\r\n\r\nfour", 0, 1, true, true, 20, "one two three \r\n"},
        {"whole paragraphs and their gap", "a\r\nb\r\n\r\nc", 0, 0, true, true, 20, "a b \r\n \r\nc\r\n"},
        {"an empty first line is a paragraph end", "\r\nX\r\n\r\nY", 1, 1, false, false, 0, "X\r\n"},
        {"lone line feeds", "a\nb\n", 0, 0, false, false, 0, "a\r\nb\r\n"},
    };
    for (const ExtractCase& c : cases) {
        ParagraphText out = ExtractParagraphText(c.text, Options(c));
        EXPECT_EQ(out.text, c.expected) << c.name;
        EXPECT_FALSE(out.cut) << c.name;
    }
}

TEST(Paragraphs, UnwrappedLinesStopAt250Characters) {
    ParagraphOptions o;
    o.ansi = true;
    ParagraphText out = ExtractParagraphText(std::string(260, 'x'), o);
    EXPECT_EQ(out.text, std::string(250, 'x') + "\r\n" + std::string(10, 'x') + "\r\n");
}

// The output never passes its 32 KB block: the lines that do not fit are
// left out, and the cut is told.
TEST(Paragraphs, AnOverlongTextIsCutAtALineAndTheCutIsTold) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + "\r\n";
    ParagraphOptions o;
    o.ansi = true;
    ParagraphText out = ExtractParagraphText(text, o);
    EXPECT_TRUE(out.cut);
    EXPECT_LE(out.text.size() + 2, kParagraphBlockMax + 2);
    EXPECT_GT(out.text.size(), 30000u);
    EXPECT_EQ(out.text.substr(out.text.size() - 2), "\r\n") << "ends with a whole line";
    HGLOBAL block = ExtractParagraphs(text.c_str(), 0, 0, 0, 0, 0, 1, 0, 1252);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<std::size_t>(LastParagraphTextSize()), out.text.size() + 1);
    GlobalFree(block);
}

struct CodingCase {
    const char* file;
    std::string bytes;
    bool ansi, utf8;
    std::string expected;
};

TEST(Paragraphs, FilesInTheirCodings) {
    const std::string dir = tgtest::TempDir("paragraph_codings");
    const CodingCase cases[] = {
        {"OEM.TXT", "gr\x81\xE1" "e\r\n", false, false, "gr\xFC\xDF" "e\r\n"},
        {"ANSI.TXT", "gr\xFC\xDF" "e\r\n", true, false, "gr\xFC\xDF" "e\r\n"},
        {"UTF8.TXT", "gr\xC3\xBC\xC3\x9F" "e\r\n", false, true, "gr\xFC\xDF" "e\r\n"},
    };
    for (const CodingCase& c : cases) {
        const std::string path = dir + "\\" + c.file;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n = 0;
        WriteFile(f, c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &n, nullptr);
        CloseHandle(f);
        ParagraphOptions o;
        o.ansi = c.ansi;
        o.utf8 = c.utf8;
        o.codePage = 1252;
        ParagraphText out;
        ASSERT_TRUE(LoadParagraphText(0, path, o, out)) << c.file;
        EXPECT_EQ(out.text, c.expected) << c.file;
    }
    // A name without extension is a ".TXT" file; a missing file gives nothing.
    ParagraphOptions ansi;
    ansi.ansi = true;
    ParagraphText out;
    EXPECT_TRUE(LoadParagraphText(0, dir + "\\ANSI", ansi, out));
    EXPECT_EQ(out.text, "gr\xFC\xDF" "e\r\n");
    EXPECT_FALSE(LoadParagraphText(0, dir + "\\MISSING.TXT", ansi, out));
    EXPECT_EQ(LoadParagraphText(0, (dir + "\\MISSING").c_str(), 0, 0, 0, 0, 0, 1, 0, 1252), nullptr);
    HGLOBAL value = LoadParagraphText(kParagraphTextIsValue, "x\r\ny", 0, 0, 0, 0, 0, 1, 0, 1252);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(value)), "x\r\ny\r\n");
    GlobalUnlock(value);
    GlobalFree(value);
}

TEST(Paragraphs, CountTextLines) {
    EXPECT_EQ(CountTextLines("a\r\nb\r\n"), 2);
    EXPECT_EQ(CountTextLines("a\r\n\r\nb"), 3);
    EXPECT_EQ(CountTextLines(""), 1);
    EXPECT_EQ(CountTextLines("a\r\n\r"), 1);
}

using MultiLine = RefreshTest;

TEST_F(MultiLine, LinesAreMeasuredWithTheHeightOfX) {
    SIZE size{};
    MeasureMultiLineText(nullptr, 0, 0x4000, 0x4000 + 30, kStylePlain, &size, "a\r\n\r\nbbb", 400, 0, 0, "Arial");
    EXPECT_EQ(size.cx, 30);
    EXPECT_EQ(size.cy, 60) << "two lines: a run of line breaks counts as one";
}

TEST_F(MultiLine, ATabJumpsToTheFirstStopBeyondTheText) {
    // Stops at columns MulDiv(2, 77, 32) = 5 and MulDiv(6, 77, 32) = 14.
    const std::uint32_t stops = (1u << 2) | (1u << 6);
    char line[kTabLineMax + 1] = "abcdefg";
    SIZE size{};
    EXPECT_EQ(FitTextToWidth(nullptr, line, 7, stops, 0, kStylePlain, 0x4000, 0x4000 + 30, 0, 0, &size, "Arial"), 14);
    EXPECT_STREQ(line, "..............");
    EXPECT_EQ(size.cx, 140);
    std::strcpy(line, std::string(20, 'x').c_str());
    EXPECT_EQ(FitTextToWidth(nullptr, line, 20, stops, 0, kStylePlain, 0x4000, 0x4000 + 30, 0, 0, &size, "Arial"), -1);
    EXPECT_EQ(size.cx, 200);
    SIZE whole{};
    MeasureMultiLineText(nullptr, 0, 0x4000, 0x4000 + 30, kStylePlain, &whole, "ab\tc\r\nxxxxxxxxxxxxxxxxxxxx\ty",
                         400, stops, 0, "Arial");
    EXPECT_EQ(whole.cx, 220) << "the tabbed first line is 5 dots and c; the second 20 x, a blank and y";
}

TEST_F(MultiLine, ALineTooLongWithItsTabsIsMeasuredCut) {
    const std::uint32_t stops = 1u << 31;  // column 75
    std::string text;
    for (int i = 0; i < 5; ++i) text += "\tab";
    bool cut = false;
    SIZE size{};
    MeasureMultiLineText(nullptr, 0, 0x4000, 0x4000 + 30, kStylePlain, &size, text.c_str(), 400, stops, 0, "Arial",
                         &cut);
    EXPECT_FALSE(cut);
    text = std::string(249, 'w') + "\t\t\t\tend";
    MeasureMultiLineText(nullptr, 0, 0x4000, 0x4000 + 30, kStylePlain, &size, text.c_str(), 400, stops, 0, "Arial",
                         &cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(size.cx, static_cast<LONG>(10 * kTabLineMax));
}

}  // namespace
