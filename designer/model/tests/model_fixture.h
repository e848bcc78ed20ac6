// A fresh model per test, with fakes of its neighbours that record what the
// model asked for.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "model_fakes.h"
#include "tg_common.h"
#include "tg_model.h"
#include "tg_model_no_program.h"
#include "tg_print_services_no_program.h"

namespace tgtest_model {

struct Recorded {
    std::vector<std::pair<int, int>> messages;
    int beeps = 0;
    int undoFull = 0;
    std::vector<std::string> picturePaths;
    int rotations = 0;
};

// The shell as the model sees it: messages, beeps and a full undo history
// are only recorded.
struct FakeShell : NullModelShell {
    explicit FakeShell(Recorded& r) : rec(r) {}
    void ShowMessage(int msg, int arg) override { rec.messages.emplace_back(msg, arg); }
    void Beep() override { ++rec.beeps; }
    void UndoHistoryFull(bool) override { ++rec.undoFull; }
    Recorded& rec;
};

// A driver behind the print engine: no driver answers 0 to every query.
struct FakePrint : tg::NoDriverServices {
    std::function<int(void* value, int code)> query;
    std::uint32_t caps = 0;
    std::function<HBITMAP(const char* path, int rotation, int index)> loadFieldPicture;
    int DrvQuery(tg::PtrWord value, int code) override { return query ? query(reinterpret_cast<void*>(value), code) : 0; }
    std::uint32_t DrvGetCapabilities() override { return caps; }
    HBITMAP LoadFieldPicture(const char* path, int rotation, int index) override {
        return loadFieldPicture ? loadFieldPicture(path, rotation, index) : nullptr;
    }
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ModelState& m = tg::Model();
        tg::SetModelShell(&shell);
        tg::SetModelPrint(&print);
        tg::SetModelView(&view);
        tg::SetModelFormulas(&formulas);
        m.enableMirror = false;
        m.allowPicturePathsOutside = false;
        m.labelDirectory.clear();
        m.graphicDirectory.clear();
        tg::UndoInit();
        baseKeys = tg::LiveKeyCount();
    }
    void TearDown() override {
        tg::ResetModel();
        EXPECT_EQ(tg::LiveKeyCount(), baseKeys) << "memory blocks left behind";
        tg::SetModelShell(nullptr);
        tg::SetModelPrint(nullptr);
        tg::SetModelView(nullptr);
        tg::SetModelFormulas(nullptr);
    }

    static tg::KindData Named(const char* name) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::min<std::size_t>(std::strlen(name), 13));
        return kd;
    }
    // Adds a field and returns its index.
    static int Add(int kind, const tg::KindData& kd, int left = 10, int top = 10, int right = 110, int bottom = 60,
                   std::uint32_t longData = 0, std::int16_t rotation = 0) {
        tg::AddField(left, top, right, bottom, &kd, static_cast<std::uint16_t>(kind), rotation, longData, 0, 0);
        return tg::Model().lastAdded;
    }
    static int AddText(const char* name, int left = 10) {
        tg::KindData kd = Named(name);
        kd.text.marker = ' ';
        kd.text.alignment = 1561;
        return Add(tg::kKindText, kd, left);
    }
    static tg::FieldRecord At(int i) { return tg::TableCopy().at(static_cast<std::size_t>(i)); }
    static std::string Text(std::uint32_t key) {
        HGLOBAL mem = tg::GlobalFromKey(key);
        if (!mem) return "<gone>";
        const char* p = static_cast<const char*>(GlobalLock(mem));
        std::string s = p ? p : "";
        GlobalUnlock(mem);
        return s;
    }
    static std::uint32_t Block(const char* text) {
        std::size_t n = std::strlen(text) + 1;
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
        std::memcpy(GlobalLock(mem), text, n);
        GlobalUnlock(mem);
        return tg::KeyFromGlobal(mem);
    }

    Recorded rec;
    FakeShell shell{rec};
    FakePrint print;
    tg::NoProgramModelView view;
    tg::NoProgramModelFormulas formulas;
    std::size_t baseKeys = 0;
};

}  // namespace tgtest_model
