// The smaller pieces around the text dialogs: the TEXTFIELDHELP list, the
// TAB ruler of the multi-line dialog with its 32-bit mask and tab stops,
// the multi-line edit's Unicode paste and reading its lines whole.
#include <cstring>

#include "dialog_common.h"
#include "labfield_mask.h"
#include "tg_text_dialog_res.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

constexpr int kTabMaskBits = 32;
constexpr int kHelpFirstText = 1000;
constexpr int kHelpTexts = 35;
constexpr int kHelpTextChars = 69;
constexpr int kHelpIndent = 10;
constexpr int kHelpCommand = 200;  // Help of the main window
constexpr int kRulerEndPixels = 228;
constexpr int kTabScaleNumerator = 525;
constexpr int kTabScalePercent = 100;
constexpr int kDialogUnitsPerBase = 4;
constexpr char kRulerTab = 't';
constexpr char kRulerTen = ',';
constexpr char kRulerDot = '.';
constexpr unsigned kDefaultCodePage = 1252;

int Scale(int v, int w) { return w == 0 ? v : MulDiv(v, kTabScaleNumerator, w * kTabScalePercent); }

}  // namespace

int TabBitToColumn(int bit) { return MulDiv(bit, kRulerColumns, kTabMaskBits); }

int ColumnToTabBit(int column) {
    const int bit = MulDiv(column, kTabMaskBits, kRulerColumns);
    return bit >= kTabMaskBits ? kTabMaskBits - 1 : bit;
}

std::string RulerText(const char flags[kRulerColumns]) {
    std::string s(kRulerColumns, kRulerDot);
    for (int c = 0; c < kRulerColumns; ++c) {
        if (flags[c]) s[static_cast<size_t>(c)] = kRulerTab;
        else if (c % 10 == 9) s[static_cast<size_t>(c)] = kRulerTen;
    }
    return s;
}

void RulerFromMask(std::uint32_t mask, char flags[kRulerColumns]) {
    std::memset(flags, 0, kRulerColumns);
    for (int b = 0; b < kTabMaskBits; ++b)
        if (mask & (1u << b)) flags[TabBitToColumn(b)] = 1;
}

std::uint32_t MaskFromRuler(const char flags[kRulerColumns]) {
    std::uint32_t mask = 0;
    for (int c = 0; c < kRulerColumns; ++c)
        if (flags[c]) mask |= 1u << ColumnToTabBit(c);
    return mask;
}

HelpLine MakeHelpLine(const std::string& languageText, const FormatChars& chars) {
    HelpLine line;
    const size_t cut = languageText.find('\n');
    std::string text = languageText.substr(0, cut);
    const char defaults[] = {'_', '\\', '|', '~', '^'};
    const char configured[] = {chars.acceptAll, chars.alphaNum, chars.upperCase, chars.signedDigit, chars.digit};
    const size_t first = text.find_first_not_of(' ');
    if (first != std::string::npos)
        for (int i = 0; i < 5; ++i)
            if (text[first] == defaults[i]) {
                text[first] = configured[i];
                break;
            }
    line.text = std::string(kHelpIndent, ' ') + text;
    if (cut != std::string::npos)
        for (size_t i = cut; i < languageText.size() && languageText[i] == '\n'; ++i) ++line.blankLines;
    return line;
}

INT_PTR CALLBACK TextFieldHelpDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR colour = 0;
    if (DialogColour(dialog, msg, wp, lp, 1, &colour)) return colour;
    switch (msg) {
    case WM_INITDIALOG: {
        HWND list = GetDlgItem(dialog, IDC_HELP_LIST);
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), 0);
        const FormatChars chars = GetFormatChars();
        for (int n = 0; n < kHelpTexts; ++n) {
            std::string t = TextDialogShellServices().Text(kHelpFirstText + n);
            if (t.empty()) break;
            if (t.size() > kHelpTextChars) t.resize(kHelpTextChars);
            const HelpLine line = MakeHelpLine(t, chars);
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.text.c_str()));
            for (int i = 0; i < line.blankLines; ++i) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
        }
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDC_HELP_LIST && HIWORD(wp) == LBN_SELCHANGE) {
            if (HWND main = TextDialogShellServices().MainWindow()) PostMessageA(main, WM_COMMAND, kHelpCommand, 0);
            return TRUE;
        }
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wp));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- TAB ruler ----

void BuildTabRuler(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_TXT_RULER, RulerText(TextDialogs().rulerFlags).c_str());
}

void UpdateInverseCheck(HWND dialog) {
    bool anyTab = false;
    for (char f : TextDialogs().rulerFlags) anyTab |= f != 0;
    HWND inverse = GetDlgItem(dialog, IDC_TXT_INVERSE);
    if (anyTab) {
        CheckDlgButton(dialog, IDC_TXT_INVERSE, BST_UNCHECKED);
        if (inverse) EnableWindow(inverse, FALSE);
        TextDialogs().flags.bits &= static_cast<std::uint8_t>(~kDlgInverse);
    } else if (inverse) {
        EnableWindow(inverse, TRUE);
    }
}

void ApplyTabStops(HWND dialog) {
    TextDialogState& st = TextDialogs();
    const int base = LOWORD(GetDialogBaseUnits());
    int charWidth = 0;
    if (st.previewFont) {
        HWND main = TextDialogShellServices().MainWindow();
        HDC dc = GetDC(main);
        HGDIOBJ old = SelectObject(dc, st.previewFont);
        SIZE sz{};
        GetTextExtentPoint32A(dc, " ", 1, &sz);
        charWidth = sz.cx;
        SelectObject(dc, old);
        ReleaseDC(main, dc);
    }
    std::vector<int> stops;
    for (int c = 0; c < kRulerColumns; ++c)
        if (st.rulerFlags[c]) stops.push_back(Scale((kRulerColumnPixels * c / base) * kDialogUnitsPerBase, charWidth));
    if (stops.size() == 1) stops.push_back(Scale((kRulerEndPixels / base) * kDialogUnitsPerBase, charWidth));
    // The edit takes new stops only with its text put back.
    HWND edit = GetDlgItem(dialog, IDC_TXT_DATA);
    const int length = GetWindowTextLengthA(edit);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowTextA(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    SetWindowTextA(edit, "");
    SendMessageA(edit, EM_SETTABSTOPS, 0, 0);
    if (!stops.empty()) SendMessageA(edit, EM_SETTABSTOPS, stops.size(), reinterpret_cast<LPARAM>(stops.data()));
    SetWindowTextA(edit, text.c_str());
    InvalidateRect(edit, nullptr, TRUE);
}

void ToggleTabAtPoint(HWND dialog, int /*button*/, int x, int y) {
    HWND ruler = GetDlgItem(dialog, IDC_TXT_RULER);
    if (!ruler) return;
    POINT pt{x, y};
    ClientToScreen(dialog, &pt);
    RECT r;
    GetWindowRect(ruler, &r);
    if (pt.y < r.top || pt.y >= r.bottom) return;
    if (pt.x < r.left || pt.x >= r.left + kRulerColumns * kRulerColumnPixels) return;
    const int column = (pt.x - r.left) / kRulerColumnPixels;
    if (column >= kRulerColumns) return;
    TextDialogState& st = TextDialogs();
    st.rulerFlags[column] = st.rulerFlags[column] ? 0 : 1;
    st.openingTabMask = 0;
    BuildTabRuler(dialog);
    ApplyTabStops(dialog);
    UpdateInverseCheck(dialog);
}

void LimitSourceListText(HWND dialog, int n) {
    SendDlgItemMessageA(dialog, IDC_TXT_SOURCELIST, CB_LIMITTEXT, static_cast<WPARAM>(n), 0);
}

// ---- Unicode paste ----

bool UnicodeToCodePage(const wchar_t* text, unsigned codePage, std::string& out) {
    const int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    std::string s(static_cast<size_t>(n), '\0');
    if (WideCharToMultiByte(codePage, 0, text, -1, s.data(), n, nullptr, nullptr) != n) return false;
    s.resize(static_cast<size_t>(n) - 1);
    out = s;
    return true;
}

namespace {

// The clipboard's Unicode text, converted into the paste font's code page
// and put in place of the selection; false to let the edit paste itself.
bool PasteUnicode(HWND edit) {
    TextDialogState& st = TextDialogs();
    if (!OpenClipboard(edit)) return false;
    bool done = false;
    if (HANDLE u = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* ws = static_cast<const wchar_t*>(GlobalLock(u))) {
            LOGFONTA lf{};
            const unsigned cp = GetObjectA(st.pasteFont, sizeof lf, &lf)
                                    ? strikod::labfield::CodePageOfCharset(lf.lfCharSet)
                                    : kDefaultCodePage;
            std::string text;
            if (UnicodeToCodePage(ws, cp, text)) {
                if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
                    if (char* p = static_cast<char*>(GlobalLock(g))) {
                        std::memcpy(p, text.c_str(), text.size() + 1);
                        SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(p));
                        GlobalUnlock(g);
                        done = true;
                    }
                    GlobalFree(g);
                }
            }
            GlobalUnlock(u);
        }
    }
    CloseClipboard();
    return done;
}

}  // namespace

LRESULT CALLBACK PasteUnicodeEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    TextDialogState& st = TextDialogs();
    WNDPROC own = st.savedEditProc ? st.savedEditProc : DefWindowProcA;
    if (msg == WM_SETFONT) st.pasteFont = reinterpret_cast<HFONT>(wp);
    if (msg == WM_PASTE && st.pasteFont && PasteUnicode(edit)) return 0;
    return CallWindowProcA(own, edit, msg, wp, lp);
}

// ---- Reading a multi-line edit ----

std::string JoinEditLines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        if (lines[i].empty()) {
            if (!last) out += ' ';
        } else {
            out += lines[i];
        }
        if (!last) out += "\r\n";
    }
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
    return out;
}

std::string GetMultiLineEditText(HWND dialog, int editId, int lineCount) {
    HWND edit = GetDlgItem(dialog, editId);
    std::vector<std::string> lines;
    for (int i = 0; i < lineCount; ++i) {
        // Each line whole: its own length decides the buffer.
        const LRESULT start = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        const LRESULT length = start < 0 ? 0 : SendMessageA(edit, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        std::string line(static_cast<size_t>(length) + sizeof(WORD) + 1, '\0');
        const WORD size = static_cast<WORD>(line.size() < 0xFFFF ? line.size() : 0xFFFF);
        std::memcpy(line.data(), &size, sizeof size);
        const LRESULT got = length > 0 ? SendMessageA(edit, EM_GETLINE, static_cast<WPARAM>(i),
                                                      reinterpret_cast<LPARAM>(line.data()))
                                       : 0;
        line.resize(static_cast<size_t>(got > 0 ? got : 0));
        lines.push_back(line);
    }
    return JoinEditLines(lines);
}

int GetMultiLineEditText(HWND dialog, int editId, int lineCount, char* out) {
    const std::string text = GetMultiLineEditText(dialog, editId, lineCount);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size()) + 1;
}

}  // namespace tg
