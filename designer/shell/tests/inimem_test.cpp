// The ini file held in memory.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "oracle.h"
#include "tg_inimem.h"

namespace {

// Checks the ini copy that the tg::IniMem calls keep in memory by comparing whole files, byte for
// byte. A test writes raw text, loads it, queries or edits the copy, saves it and reads the file
// back. The calls take no handle, so the tests share one loaded copy and have to run one after
// another. Files are opened in binary mode because line ends are part of what is tested. The first
// Path call creates the directory kept here and later calls reuse it, so tests tell their files
// apart by name.
std::string g_dir;

std::string Path(const char* name) {
    if (g_dir.empty()) g_dir = tgtest::TempDir("shell_inimem");
    return g_dir + "\\" + name;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The default text marks a failed lookup, which keeps a missing key apart from a key with an empty
// value. Values longer than 1099 characters would come back cut by the local buffer.
std::string Get(const char* section, const char* key, const char* def = "<none>") {
    char out[1100];
    tg::IniMemGetString(section, key, def, out, sizeof out);
    return out;
}

// Sets one key in a file and returns the file afterwards.
std::string SetInFile(const std::string& text, const char* section, const char* key, const char* value) {
    // The large-file test loads this file again under the same name after calling this helper, so
    // the name is shared between the two.
    std::string p = Path("set.ini");
    WriteText(p, text);
    EXPECT_EQ(tg::IniMemLoad(p.c_str()), 1);
    EXPECT_EQ(tg::IniMemSetString(section, key, value), 1);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 1);
    return ReadText(p);
}

TEST(IniMem, LooksUpKeysByTheLineRules) {
    std::string p = Path("get.ini");
    WriteText(p,
              "top=outside\n[Sec]\r\n  lead=1\nKey = value  \r\nnoequals\n[Other]\nkey=other\n[sec]\nlate=2\n");
    ASSERT_EQ(tg::IniMemLoad(p.c_str()), 1);
    // Section and key match without regard to case. Blanks before and after the equals sign are
    // dropped, so "Key = value  " yields "value  ".
    EXPECT_EQ(Get("SEC", "KEY"), "value  ");             // trailing blanks kept
    EXPECT_EQ(Get("sec", "lead"), "<none>");              // leading blanks are part of the key
    EXPECT_EQ(Get("sec", "  lead"), "1");
    EXPECT_EQ(Get("sec", "late"), "<none>");              // second header of a section is not searched
    EXPECT_EQ(Get("Other", "key"), "other");
    EXPECT_EQ(Get("", "top"), "<none>");                  // keys outside a section never match
    EXPECT_EQ(Get("Sec", "noequals"), "<none>");
    // Four bytes hold three characters and the terminator. The value is cut to "val", yet the call
    // still reports 1 for a key that was found.
    char small[4];
    EXPECT_EQ(tg::IniMemGetString("Sec", "Key", "", small, sizeof small), 1);
    EXPECT_STREQ(small, "val");
    // The stored text "other" is no number, so the caller's 7 comes back instead of 0.
    EXPECT_EQ(tg::IniMemGetInt("Other", "key", 7), 7);
    tg::IniMemRelease();
    EXPECT_EQ(Get("Sec", "Key"), "<none>");
}

TEST(IniMem, SetAppendsToItsSectionAndRewritesWithCrLf) {
    // The new key lands right before the next header, after the blank line that ends [A], and the
    // unterminated last line gains CR LF.
    EXPECT_EQ(SetInFile("[A]\nx=1\n\n[B]\ny=2", "a", "new", "v"), "[A]\r\nx=1\r\n\r\nnew=v\r\n[B]\r\ny=2\r\n");
    // A key that exists is replaced in its place, and the line takes the caller's spelling: "KEY =
    // old" becomes "key=new".
    EXPECT_EQ(SetInFile("; note\n[A]\nKEY = old\nz=3\n", "A", "key", "new"), "; note\r\n[A]\r\nkey=new\r\nz=3\r\n");
    EXPECT_EQ(SetInFile("[A]\nx=1", "A", "y", "2"), "[A]\r\nx=1\r\ny=2\r\n");
    // A section not found is added at the end of the file, and an empty value is stored as "k="
    // rather than dropped.
    EXPECT_EQ(SetInFile("[A]\nx=1\n", "C", "k", ""), "[A]\r\nx=1\r\n[C]\r\nk=\r\n");
}

// Deletes one key (or a whole section) in a file and returns the file afterwards.
std::string DeleteInFile(const std::string& text, const char* section, const char* key) {
    std::string p = Path("delete.ini");
    WriteText(p, text);
    EXPECT_EQ(tg::IniMemLoad(p.c_str()), 1);
    // Both deletes report 1 even when nothing matches, as the last two cases below rely on.
    EXPECT_EQ(key ? tg::IniMemDeleteKey(section, key) : tg::IniMemDeleteSection(section), 1);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 1);
    return ReadText(p);
}

// A key goes only from the first section of that name, so k=2 under the second [a] survives.
// Deleting a section takes both [Shifts] and [shifts], with the blank line that closes the first.
TEST(IniMem, DeleteRemovesAKeyOfTheFirstSectionOrEverySectionOfAName) {
    const struct {
        const char* text;
        const char* section;
        const char* key;  // null: the section
        const char* want;
    } cases[] = {
        {"[A]\nx=1\nKEY = 2\ny=3\n[B]\nkey=4\n", "a", "key", "[A]\r\nx=1\r\ny=3\r\n[B]\r\nkey=4\r\n"},
        {"[A]\nk=1\n[B]\n[a]\nk=2\n", "A", "k", "[A]\r\n[B]\r\n[a]\r\nk=2\r\n"},
        {"[A]\nx=1\n[Shifts]\nName1=A\n\n[B]\ny=2\n[shifts]\nName2=B\n", "Shifts", nullptr,
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"[Only]\nk=v\n", "Only", nullptr, ""},
        // Nothing to delete: the file stays as it was, line ends and all.
        {"[A]\nx=1\n", "A", "none", "[A]\nx=1\n"},
        {"[A]\nx=1\n", "B", nullptr, "[A]\nx=1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeleteInFile(c.text, c.section, c.key), c.want) << c.text << " " << c.section;
}

TEST(IniMem, DeleteOnAMissingFileWritesNothing) {
    std::string p = Path("absent.ini");
    DeleteFileA(p.c_str());
    EXPECT_EQ(tg::IniMemLoad(p.c_str()), 0);
    // With no copy loaded there is nothing to remove, which counts as success. The deletes must
    // not create an empty copy either, or a later save could create the file.
    EXPECT_EQ(tg::IniMemDeleteKey("S", "k"), 1);
    EXPECT_EQ(tg::IniMemDeleteSection("S"), 1);
    EXPECT_FALSE(tg::IniMemLoaded());
    EXPECT_EQ(GetFileAttributesA(p.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(IniMem, MissingFileStartsEmptyAndIsCreated) {
    std::string p = Path("fresh.ini");
    DeleteFileA(p.c_str());
    EXPECT_EQ(tg::IniMemLoad(p.c_str()), 0);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 0);   // nothing loaded
    // Setting a key creates the copy that the failed load did not, and from here on a save has
    // something to write.
    EXPECT_EQ(tg::IniMemSetString("S", "k", "v"), 1);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 1);
    EXPECT_EQ(ReadText(p), "[S]\r\nk=v\r\n");
}

TEST(IniMem, FailedSaveReportsAndReleases) {
    EXPECT_EQ(tg::IniMemLoad(Path("none.ini").c_str()), 0);
    EXPECT_EQ(tg::IniMemSetString("S", "k", "v"), 1);
    // The directory in this path does not exist, so the file cannot be created. The copy is given
    // up together with the edit made in it.
    EXPECT_EQ(tg::IniMemSave(Path("no dir\\x.ini").c_str()), 0);
    EXPECT_FALSE(tg::IniMemLoaded());
}

// The bare LF line ends are the probe: a rewrite would turn them into CR LF, as the set tests
// show.
TEST(IniMem, UnmodifiedCopyIsNotWritten) {
    std::string p = Path("keep.ini");
    WriteText(p, "[S]\nk=v\n");
    ASSERT_EQ(tg::IniMemLoad(p.c_str()), 1);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 1);
    EXPECT_EQ(ReadText(p), "[S]\nk=v\n");
}

TEST(IniMem, LargeFileKeepsEverySetting) {
    // Far beyond 256 KB: nothing may be lost when a key is set.
    std::string text = "[Big]\n";
    for (int i = 0; i < 30000; ++i) text += "key" + std::to_string(i) + "=value number " + std::to_string(i) + "\n";
    text += "[Tail]\nlast=1\n";
    ASSERT_GT(text.size(), 600000u);
    std::string out = SetInFile(text, "Tail", "added", "yes");
    ASSERT_EQ(tg::IniMemLoad(Path("set.ini").c_str()), 1);
    EXPECT_EQ(Get("Big", "key0"), "value number 0");
    EXPECT_EQ(Get("Big", "key29999"), "value number 29999");
    EXPECT_EQ(Get("Tail", "last"), "1");
    EXPECT_EQ(Get("Tail", "added"), "yes");
    tg::IniMemRelease();
    // The save adds one CR to each old line: 30000 keys, two headers and last=1 make 30003. The
    // rest of the growth is the added line itself.
    EXPECT_EQ(out.size(), text.size() + 30003 + std::string("added=yes\r\n").size());
}

TEST(IniMem, NextLineAndSplit) {
    std::string p = Path("lines.ini");
    // The explicit length and the separate one-character string put a real null byte into the
    // file. It ends a line just as CR LF does, so "b" and "c" come out apart.
    WriteText(p, std::string("a\r\nb", 4) + std::string(1, '\0') + "c\n");
    ASSERT_EQ(tg::IniMemLoad(p.c_str()), 1);
    // The caller keeps the read position between calls; a negative result ends the loop.
    std::size_t pos = 0;
    std::string line, seen;
    while (tg::IniMemNextLine(line, pos) >= 0) seen += "<" + line + ">";
    EXPECT_EQ(seen, "<a><b><c>");
    tg::IniMemRelease();
    std::string k, v;
    // Only the blanks around the equals sign go; those before the key and after the value stay. A
    // key made of blanks alone is refused, and so is text without an equals sign.
    EXPECT_EQ(tg::IniMemSplitKeyValue(" k  =  v ", k, v), 1);
    EXPECT_EQ(k, " k");
    EXPECT_EQ(v, "v ");
    EXPECT_EQ(tg::IniMemSplitKeyValue("  = v", k, v), 0);
    EXPECT_EQ(tg::IniMemSplitKeyValue("novalue", k, v), 0);
}

// Another program reading label.ini holds it open for a moment, as the
// system's profile calls do: the copy is still read and written, once the
// reader lets go, and nothing of it is lost.
TEST(IniMem, AReaderHoldingTheFileOpenIsWaitedFor) {
    const std::string p = Path("held.ini");
    WriteText(p, "[VIEW]\r\nMetric=1\r\n");
    // The file is opened on the calling thread, so it is surely held when this returns; the new
    // thread only waits and closes. Because the handle has write access, Windows refuses any other
    // open that does not share writing.
    auto holdFor = [&p](DWORD ms) {
        HANDLE h = CreateFileA(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        return std::thread([h, ms] {
            Sleep(ms);
            CloseHandle(h);
        });
    };
    // The load starts while the handle is still open and has to outlast the 300 ms.
    std::thread reader = holdFor(300);
    ASSERT_EQ(tg::IniMemLoad(p.c_str()), 1);
    EXPECT_EQ(Get("VIEW", "Metric"), "1");
    ASSERT_EQ(tg::IniMemSetString("Options", "DefaultBarcode", "108"), 1);
    EXPECT_EQ(tg::IniMemSave(p.c_str()), 1);
    reader.join();
    EXPECT_EQ(ReadText(p), "[VIEW]\r\nMetric=1\r\n[Options]\r\nDefaultBarcode=108\r\n");
}

}  // namespace
