// The TTFONT dialog lists the font table by display names, selects the
// caller's face (or Arial), and answers the entry name of the choice.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

#include "process_windows.h"
#include "tg_view.h"

namespace {

// The list is a combo box: the tests talk to it with CB_ messages and the CBN_SELCHANGE
// notification.
constexpr int kFaceList = 3000;
// The driver thread finds the dialog by this caption, so the trailing blank belongs to it.
constexpr const char* kCaption = "Select Windows True Type Font ";

// Answers the text of the selected entry, or an empty string when CB_GETCURSEL reports no
// selection. CB_GETLBTEXT takes no buffer size, so entries must stay below 128 characters.
std::string Selected(HWND dlg) {
    HWND list = GetDlgItem(dlg, kFaceList);
    const LRESULT i = SendMessageA(list, CB_GETCURSEL, 0, 0);
    char text[128] = {};
    if (i != CB_ERR) SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
}

// Runs the dialog on this thread while act drives it from another.
int RunDialog(std::string& face, const std::function<void(HWND)>& act) {
    // TrueTypeFontDialog holds this thread until the dialog closes, so the driver has to be
    // running before the call. act must end the dialog itself, or the call never comes back.
    std::thread driver([&] {
        // Visible: the dialog is shown only once its WM_INITDIALOG has
        // filled the list.
        HWND dlg = nullptr;
        // Waits at most 1500 times 20 ms, about 30 seconds, and looks the window up again on each
        // round.
        for (int i = 0; i < 1500 && !(dlg && IsWindowVisible(dlg)); ++i) {
            dlg = tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, kCaption);
            if (!(dlg && IsWindowVisible(dlg))) Sleep(20);
        }
        if (dlg) act(dlg);
    });
    const int r = tgview::TrueTypeFontDialog(nullptr, face);
    // The strings that act fills belong to the caller, so the thread must have ended before they
    // are compared.
    driver.join();
    return r;
}

class FontDialog : public ::testing::Test {
protected:
    // The table order is also the list order to expect; the two prefixed entries appear as Arial
    // [Cyrillic] and Arial [Greek].
    void SetUp() override { tgview::SetFontTableForTest({"Courier New", "Arial", "::ccArial", "::a1Arial"}); }
    void TearDown() override { tgview::FreeFontTable(); }
};

TEST_F(FontDialog, TheCallersFaceIsSelectedAndAnotherChoiceComesBackAsItsEntryName) {
    std::string face = "::a1Arial";
    std::string shown, count;
    const int r = RunDialog(face, [&](HWND dlg) {
        shown = Selected(dlg);
        HWND list = GetDlgItem(dlg, kFaceList);
        count = std::to_string(SendMessageA(list, CB_GETCOUNT, 0, 0));
        // Minus one starts the search at the top of the list. The match is on the whole string, so
        // plain Arial cannot be taken for the Cyrillic entry.
        const LRESULT cyr = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("Arial [Cyrillic]"));
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(cyr), 0);
        // CB_SETCURSEL sends no notification by itself, so the dialog would not hear of the new
        // choice without this message.
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(kFaceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        // Posted rather than sent, so the driver thread does not wait inside the call that closes
        // the dialog.
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(shown, "Arial [Greek]");
    EXPECT_EQ(count, "4");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(face, "::ccArial");
}

TEST_F(FontDialog, AnUnknownFaceSelectsArialAndCancelKeepsTheFace) {
    std::string face = "Nowhere Sans";
    std::string shown;
    const int r = RunDialog(face, [&](HWND dlg) {
        shown = Selected(dlg);
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(shown, "Arial");
    EXPECT_EQ(r, 0);
    EXPECT_EQ(face, "Nowhere Sans");
}

TEST_F(FontDialog, WithoutATableTheListIsEmpty) {
    tgview::FreeFontTable();
    // shown starts as x, so the empty string expected below proves that the driver ran and found
    // nothing selected.
    std::string face = "Arial", shown = "x";
    const int r = RunDialog(face, [&](HWND dlg) {
        shown = Selected(dlg);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(shown, "");
    EXPECT_EQ(r, 1);
    EXPECT_EQ(face, "Arial") << "nothing chosen, nothing changed";
}

}  // namespace
