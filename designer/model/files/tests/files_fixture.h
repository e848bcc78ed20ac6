// A fresh model and document per test, a scratch folder, and fakes of the
// neighbours that record the messages shown.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "oracle.h"
#include "tg_common.h"
#include "tg_files_no_program.h"
#include "tg_label_doc.h"
#include "tg_print_services_no_program.h"

namespace tgtest_files {

struct Shown {
    int message;
    std::string argument;
};

// The shell, view and content services as the label files see them: the
// messages shown are recorded and answered with `answer`; the rest does
// nothing unless a test gives it something to do.
struct FakeNeighbours : tg::NoProgramFilesShell, tg::NoProgramFilesView, tg::NoProgramFilesContent {
    FakeNeighbours(std::vector<Shown>& s, int& a) : shown(s), answer(a) {}
    int ShowMessage(int msg, const char* arg, UINT) override {
        shown.push_back({msg, arg});
        return answer;
    }
    void Beep() override {
        if (beep) beep();
    }
    std::string LoadText(int id) override { return loadText ? loadText(id) : std::string(); }
    void SetCaption(const char* c) override {
        if (setCaption) setCaption(c);
    }
    bool EditPasswordGiven() override { return askEditPassword ? askEditPassword() != 0 : true; }
    int WhiteColorIndex() override { return whiteColorIndex ? whiteColorIndex() : 0; }
    void GrowTextFieldToText(int i) override {
        if (growTextFieldToText) growTextFieldToText(i);
    }
    bool MatchFontName(const char* stored, std::string& face) override {
        return matchFontName ? matchFontName(stored, face) : tg::NoProgramFilesView::MatchFontName(stored, face);
    }
    void InitDataMatrixParams(tg::KindData& kd, HGLOBAL data) override {
        if (initDataMatrixParams) initDataMatrixParams(kd, data);
    }
    void SetHibcVariableParts(int i, std::uint8_t flags, std::uint8_t primary) override {
        if (setHibcVariableParts) setHibcVariableParts(i, flags, primary);
    }

    std::vector<Shown>& shown;
    int& answer;
    std::function<void()> beep;
    std::function<std::string(int)> loadText;
    std::function<void(const char*)> setCaption;
    std::function<int()> askEditPassword;  // empty: no edit password configured
    std::function<int()> whiteColorIndex;
    std::function<void(int)> growTextFieldToText;
    std::function<bool(const char*, std::string&)> matchFontName;
    std::function<void(tg::KindData&, HGLOBAL)> initDataMatrixParams;
    std::function<void(int, std::uint8_t, std::uint8_t)> setHibcVariableParts;
};

// The driver behind the print engine, as the model asks it.
struct FakeDriver : tg::NoDriverServices {
    std::function<int(void* value, int code)> query;
    int DrvQuery(tg::PtrWord value, int code) override { return query ? query(reinterpret_cast<void*>(value), code) : 0; }
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::SetModelPrint(&driver);
        tg::SetFilesShell(&fakes);
        tg::SetFilesView(&fakes);
        tg::SetFilesContent(&fakes);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = tgtest::TempDir(std::string("lf_") + info->name());
        tg::Doc().programDirectory = dir;
        tg::Model().labelDirectory = dir;
        tg::UndoInit();
        tg::ResetLinkDefaults();
        tg::NewLabel();
        baseKeys = tg::LiveKeyCount();
    }
    void TearDown() override {
        tg::ResetModel();
        tg::ResetDoc();
        EXPECT_EQ(tg::LiveKeyCount(), baseKeys) << "memory blocks left behind";
        tg::SetModelPrint(nullptr);
        tg::SetFilesShell(nullptr);
        tg::SetFilesView(nullptr);
        tg::SetFilesContent(nullptr);
    }

    std::string Path(const char* name) const { return dir + "\\" + name; }
    bool Shows(int msg, const std::string& arg) const {
        for (const auto& s : shown)
            if (s.message == msg && s.argument == arg) return true;
        return false;
    }

    static tg::KindData Named(const char* name) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::strlen(name));
        return kd;
    }
    static int Add(int kind, const tg::KindData& kd, int left, int top, int right, int bottom,
                   std::uint32_t longData = 0, std::int16_t rotation = 0, std::uint8_t noPrint = 0) {
        tg::AddField(left, top, right, bottom, &kd, static_cast<std::uint16_t>(kind), rotation, longData, noPrint, 0);
        return tg::Model().lastAdded;
    }
    // A text field in printer font 1 (no Windows font to match).
    static int AddText(const char* name, int top = 0) {
        tg::KindData kd = Named(name);
        kd.text.fontNumber = 1;
        return Add(tg::kKindText, kd, 0, top, 50, top + 10);
    }
    static std::uint32_t TextBlock(const std::string& text) {
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
        std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
        return tg::KeyFromGlobal(mem);
    }
    static std::vector<std::uint8_t> FileBytes(const std::string& path) {
        std::vector<std::uint8_t> b;
        tg::ReadWholeFile(path.c_str(), b);
        return b;
    }
    static void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& b) {
        ASSERT_TRUE(tg::ReplaceFileWith(path.c_str(), b));
    }

    std::string dir;
    std::vector<Shown> shown;
    int answer = IDOK;
    FakeNeighbours fakes{shown, answer};
    FakeDriver driver;
    std::size_t baseKeys = 0;
};

// Builds expected file bytes field by field at the offsets of the layout.
struct Golden {
    std::vector<std::uint8_t> b;
    explicit Golden(std::size_t n) : b(n, 0) {}
    void Bytes(std::size_t at, const void* p, std::size_t n) { std::memcpy(&b.at(at), p, n), (void)b.at(at + n - 1); }
    void U8(std::size_t at, unsigned v) { b.at(at) = static_cast<std::uint8_t>(v); }
    void U16(std::size_t at, unsigned v) { U8(at, v & 0xFF), U8(at + 1, (v >> 8) & 0xFF); }
    void U32(std::size_t at, std::uint32_t v) { U16(at, v & 0xFFFF), U16(at + 2, v >> 16); }
    void Str(std::size_t at, const char* s) { Bytes(at, s, std::strlen(s)); }
};

}  // namespace tgtest_files
