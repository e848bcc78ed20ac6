// The write-error dialog "Critical Error!". Its template is built in memory
// so that every driver linking this library carries it without resources.
#include <cstring>
#include <vector>

#include "channel_internal.h"
#include "tg_driver_util.h"

namespace tgchan {

namespace {

constexpr UINT_PTR kTimer = 1;
constexpr DWORD kGiveUpMs = 9999;  // Cancel once more than this has passed
constexpr int kDeviceText = 10;

class Template {
public:
    explicit Template(const char* caption) {
        DLGTEMPLATE t{};
        t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = 200;
        t.cy = 70;
        Raw(&t, sizeof t);
        Word(0);  // no menu
        Word(0);  // standard class
        Text(caption);
        Word(8);
        Text("MS Shell Dlg");
    }
    void Control(WORD id, WORD atom, DWORD style, short x, short y, short cx, short cy, const char* text) {
        Align();
        DLGITEMTEMPLATE item{};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = id;
        Raw(&item, sizeof item);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);  // no creation data
        reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit++;
    }
    const DLGTEMPLATE* Get() {
        return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
    }

private:
    void Raw(const void* p, std::size_t n) {
        auto b = static_cast<const BYTE*>(p);
        bytes_.insert(bytes_.end(), b, b + n);
    }
    void Word(WORD w) { Raw(&w, sizeof w); }
    void Text(const char* s) {
        for (; *s; ++s) Word(static_cast<unsigned char>(*s));
        Word(0);
    }
    void Align() {
        while (bytes_.size() % 4) bytes_.push_back(0);
    }
    std::vector<BYTE> bytes_;
};

// What one showing of the dialog works on.
struct DialogState {
    const char* device;
    int* userFlag;    // Retry clears it, Cancel sets it to 1; may be null
    DWORD openedTick;
};

void SetUserFlag(DialogState* state, int value) {
    if (state->userFlag) *state->userFlag = value;
}

INT_PTR CALLBACK CriticalErrorProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        state = reinterpret_cast<DialogState*>(lp);
        SetDlgItemTextA(dlg, kDeviceText, state->device);
        tgdrv::CenterDialog(dlg);
        SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        state->openedTick = GetTickCount();
        SetTimer(dlg, kTimer, 1000, nullptr);
        return TRUE;
    case WM_TIMER:
        if (wp == kTimer && GetTickCount() - state->openedTick > kGiveUpMs) {
            KillTimer(dlg, kTimer);
            SetUserFlag(state, 1);
            EndDialog(dlg, IDCANCEL);
        }
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            KillTimer(dlg, kTimer);
            SetUserFlag(state, LOWORD(wp) == IDOK ? 0 : 1);
            EndDialog(dlg, LOWORD(wp));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

int RunCriticalErrorDialog(DialogState* state) {
    Template t("Critical Error!");
    t.Control(0xFFFF, 0x0082, SS_LEFT, 10, 10, 180, 10, "Cannot write to device");
    t.Control(kDeviceText, 0x0082, SS_LEFT, 10, 24, 180, 10, "");
    t.Control(IDOK, 0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 48, 50, 14, "Retry");
    t.Control(IDCANCEL, 0x0080, BS_PUSHBUTTON | WS_TABSTOP, 110, 48, 50, 14, "Cancel");
    INT_PTR r = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t.Get(), GetActiveWindow(), CriticalErrorProc,
                                        reinterpret_cast<LPARAM>(state));
    return r == IDOK ? IDOK : IDCANCEL;
}

}  // namespace

int ShowCriticalError(const char* device, Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return IDCANCEL;
    lstrcpynA(rec->dialogDevice, device ? device : "", sizeof rec->dialogDevice);
    DialogState state{rec->dialogDevice, static_cast<int*>(rec->errorUser), 0};
    const int answer = RunCriticalErrorDialog(&state);
    rec->dialogOpenedTick = state.openedTick;
    return answer;
}

int ShowOpenError(const char* device, int* cancelled) {
    DialogState state{device ? device : "", cancelled, 0};
    return RunCriticalErrorDialog(&state);
}

}  // namespace tgchan
