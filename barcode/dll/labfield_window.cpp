// The "labfield" window: routes messages to the mask rules of the core and
// paints the text. One record per window, kept in its user data.
#include "labfield_window.h"

#include <imm.h>

#include <cstring>
#include <memory>
#include <string>

#include "labfield.h"
#include "labfield_mask.h"

namespace strikod {
namespace {

using namespace labfield;

constexpr DWORD kClassStyle = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
constexpr LONG kPasswordStyle = ES_PASSWORD;
constexpr int kTextLeft = 4;
constexpr int kTextTop = 2;
constexpr int kCaretHeight = 2;
constexpr int kFitMargin = 4;
constexpr size_t kBufferBytes = kMaxText + 1;
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr unsigned char kCtrlC = 3;
constexpr unsigned char kCtrlV = 22;
constexpr unsigned char kBackspaceChar = 8;
constexpr unsigned char kControlLimit = 32;
constexpr int kDoubleByteJapan = 81, kDoubleByteKorea = 82, kDoubleByteChina = 86;
constexpr int kGetLineHeader = 2;  // EM_GETLINE: the size word, then the text

struct LabField {
    HGLOBAL textBlock = nullptr;  // EM_GETHANDLE
    std::string text, mask;
    int charLimit = 0;
    int width = 0, height = 0;
    int caret = 0;
    bool captured = false;
    int caretY = 0;
    bool modified = false;
    unsigned char passwordChar = '*';
    int avgWidth = 8;
    HFONT font = nullptr;
    int doubleByte = 0;
    bool maskMode = false;
    bool firstPaint = true;
    bool oemFont = false;
    bool symbolCodes = false;
    bool functionKeys = false;
    MaskChars chars;
    int ignoreChars = 0;
    Modes modes;
    bool controlCodes = false;
    bool styleCodes = false;
    unsigned char pendingLead = 0;
};

LabField* Get(HWND w) { return reinterpret_cast<LabField*>(GetWindowLongPtrA(w, GWLP_USERDATA)); }

void Beep() { MessageBeep(0); }

void Notify(HWND w, int code) {
    HWND parent = GetParent(w);
    if (!parent) return;
    const int id = GetDlgCtrlID(w);
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(w));
}

// The text block answers EM_GETHANDLE; it always holds the current text.
void SyncBlock(LabField& f) {
    if (!f.textBlock) return;
    if (char* p = static_cast<char*>(GlobalLock(f.textBlock))) {
        const size_t n = f.text.size() < kMaxText ? f.text.size() : kMaxText;
        std::memcpy(p, f.text.data(), n);
        p[n] = 0;
        GlobalUnlock(f.textBlock);
    }
}

bool IsLeadByte(const LabField& f, unsigned char c) {
    switch (f.doubleByte) {
    case kDoubleByteJapan: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case kDoubleByteKorea: return c >= 0x81 && c <= 0xFD;
    case kDoubleByteChina: return c >= 0x81 && c <= 0xFE;
    default: return false;
    }
}

// Bytes of the character at i (a double-byte pair counts as one).
int CharBytes(const LabField& f, int i) {
    if (i < 0 || i >= static_cast<int>(f.text.size())) return 0;
    if (IsLeadByte(f, static_cast<unsigned char>(f.text[static_cast<size_t>(i)])) &&
        i + 1 < static_cast<int>(f.text.size()))
        return 2;
    return 1;
}
int PrevCharStart(const LabField& f, int i) {
    int at = 0, prev = 0;
    while (at < i) {
        prev = at;
        at += CharBytes(f, at) ? CharBytes(f, at) : 1;
    }
    return prev;
}

class WindowDC {
public:
    WindowDC(HWND w, HFONT font) : w_(w), dc_(GetDC(w)) { old_ = font ? SelectObject(dc_, font) : nullptr; }
    ~WindowDC() {
        if (old_) SelectObject(dc_, old_);
        ReleaseDC(w_, dc_);
    }
    HDC dc() const { return dc_; }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

private:
    HWND w_;
    HDC dc_;
    HGDIOBJ old_;
};

int TextWidth(HDC dc, const char* s, int n) {
    SIZE sz{};
    if (n > 0) GetTextExtentPoint32A(dc, s, n, &sz);
    return sz.cx;
}

std::string Shown(const LabField& f, HWND w) {
    if (GetWindowLongA(w, GWL_STYLE) & kPasswordStyle)
        return f.passwordChar ? std::string(f.text.size(), static_cast<char>(f.passwordChar)) : std::string();
    return f.text;
}

void PlaceCaret(HWND w, LabField& f) {
    if (GetFocus() != w) return;
    WindowDC dc(w, f.font);
    const std::string s = Shown(f, w);
    const int n = f.caret < static_cast<int>(s.size()) ? f.caret : static_cast<int>(s.size());
    SetCaretPos(kTextLeft + TextWidth(dc.dc(), s.data(), n), f.caretY);
}

void Changed(HWND w, LabField& f) {
    f.modified = true;
    SyncBlock(f);
    PlaceCaret(w, f);
    InvalidateRect(w, nullptr, TRUE);
    Notify(w, EN_CHANGE);
    UpdateWindow(w);
}

void Repaint(HWND w) { InvalidateRect(w, nullptr, TRUE); }

void MoveOffLiteral(LabField& f) {
    if (f.maskMode) f.caret = OffLiteral(f.mask, f.caret, f.chars);
}

// Whether a text of newWidth pixels still fits the window.
bool Fits(const LabField& f, int newWidth) { return newWidth + kFitMargin < f.width - f.avgWidth / 4; }

void FontMetrics(HWND w, LabField& f) {
    WindowDC dc(w, f.font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc.dc(), &tm);
    f.avgWidth = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 1;
    f.caretY = tm.tmHeight + kCaretHeight;
    if (f.caretY > f.height - 3) f.caretY = f.height - 3;
    if (f.caretY < 0) f.caretY = 0;
}

int DoubleByteModeOf(HFONT font) {
    LOGFONTA lf{};
    if (!font || !GetObjectA(font, sizeof lf, &lf)) return 0;
    int mode = 0;
    const int country = static_cast<int>(GetProfileIntA("intl", "iCountry", 0));
    if (lf.lfCharSet == SHIFTJIS_CHARSET || (lf.lfCharSet == DEFAULT_CHARSET && country == kDoubleByteJapan))
        mode = kDoubleByteJapan;
    if (lf.lfCharSet == HANGEUL_CHARSET || lf.lfCharSet == JOHAB_CHARSET ||
        (lf.lfCharSet == DEFAULT_CHARSET && country == kDoubleByteKorea))
        mode = kDoubleByteKorea;
    if (lf.lfCharSet == GB2312_CHARSET || lf.lfCharSet == CHINESEBIG5_CHARSET ||
        (lf.lfCharSet == DEFAULT_CHARSET && country == kDoubleByteChina))
        mode = kDoubleByteChina;
    return mode;
}

// ---- Typing ----

void TypeMasked(HWND w, LabField& f, unsigned char c) {
    const int next = TypeAt(f.text, f.mask, f.caret, c, f.chars, f.modes);
    if (next < 0) {
        Beep();
        return;
    }
    f.caret = next;
    Changed(w, f);
}

void TypeFree(HWND w, LabField& f, unsigned char c) {
    std::string add(1, static_cast<char>(c));
    if (f.pendingLead) {
        add.insert(add.begin(), static_cast<char>(f.pendingLead));
        f.pendingLead = 0;
    } else if (IsLeadByte(f, c)) {
        f.pendingLead = c;
        return;
    }
    WindowDC dc(w, f.font);
    const int whole = TextWidth(dc.dc(), f.text.data(), static_cast<int>(f.text.size()));
    const int addW = TextWidth(dc.dc(), add.data(), static_cast<int>(add.size()));
    const int len = static_cast<int>(f.text.size());
    if (f.caret < len) {
        const int old = CharBytes(f, f.caret);
        const int oldW = TextWidth(dc.dc(), f.text.data() + f.caret, old);
        if (!Fits(f, whole - oldW + addW)) {
            Beep();
            return;
        }
        f.text.replace(static_cast<size_t>(f.caret), static_cast<size_t>(old), add);
    } else {
        if (f.caret >= f.charLimit || len + static_cast<int>(add.size()) > static_cast<int>(kMaxText) ||
            !Fits(f, whole + addW)) {
            Beep();
            return;
        }
        f.text += add;
    }
    f.caret += static_cast<int>(add.size());
    Changed(w, f);
}

void TypeChar(HWND w, LabField& f, unsigned char c) {
    const bool functionByte = f.functionKeys && FunctionByteLetter(c);
    if (f.oemFont && !functionByte) {
        char in[2] = {static_cast<char>(c), 0}, out[2] = {};
        CharToOemBuffA(in, out, 1);
        c = static_cast<unsigned char>(out[0]);
        if (c == 216) c = 157;
        else if (c == 248) c = 155;
    }
    if (f.maskMode) TypeMasked(w, f, c);
    else TypeFree(w, f, c);
}

void CopyAll(HWND w, const LabField& f) {
    if (!OpenClipboard(w)) return;
    EmptyClipboard();
    if (HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, f.text.size() + 1)) {
        if (char* p = static_cast<char*>(GlobalLock(g))) {
            std::memcpy(p, f.text.c_str(), f.text.size() + 1);
            GlobalUnlock(g);
            if (!SetClipboardData(CF_TEXT, g)) GlobalFree(g);
        } else {
            GlobalFree(g);
        }
    }
    CloseClipboard();
}

// The clipboard's Unicode text in the font's code page, else its plain text.
std::string ClipboardText(HWND w, const LabField& f) {
    std::string out;
    if (!OpenClipboard(w)) return out;
    if (HANDLE u = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* ws = static_cast<const wchar_t*>(GlobalLock(u))) {
            LOGFONTA lf{};
            const int charset = f.font && GetObjectA(f.font, sizeof lf, &lf) ? lf.lfCharSet : 0;
            const UINT cp = CodePageOfCharset(charset);
            const int n = WideCharToMultiByte(cp, 0, ws, -1, nullptr, 0, nullptr, nullptr);
            if (n > 0) {
                out.resize(static_cast<size_t>(n));
                WideCharToMultiByte(cp, 0, ws, -1, out.data(), n, nullptr, nullptr);
                out.resize(static_cast<size_t>(n) - 1);
            }
            GlobalUnlock(u);
        }
    } else if (HANDLE a = GetClipboardData(CF_TEXT)) {
        if (const char* s = static_cast<const char*>(GlobalLock(a))) {
            out = s;
            GlobalUnlock(a);
        }
    }
    CloseClipboard();
    return out;
}

void OnChar(HWND w, LabField& f, unsigned char c) {
    if (f.ignoreChars > 0) {
        --f.ignoreChars;
        return;
    }
    if (c == kCtrlC) {
        CopyAll(w, f);
        return;
    }
    if (c == kCtrlV) {
        for (unsigned char p : ClipboardText(w, f))
            if (p != kCtrlC && p != kCtrlV) TypeChar(w, f, p);
        return;
    }
    if (c == kBackspaceChar) return;
    TypeChar(w, f, c);
}

// ---- Keys ----

bool BeepingKey(WPARAM vk) {
    switch (vk) {
    case VK_TAB: case VK_CLEAR: case VK_RETURN: case VK_MENU: case VK_PAUSE: case VK_ESCAPE:
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_SELECT: case VK_PRINT:
    case VK_EXECUTE: case VK_SNAPSHOT: case VK_HELP: case VK_F13: case VK_F14: case VK_F15: case VK_F16:
        return true;
    default: return false;
    }
}

void Backspace(HWND w, LabField& f) {
    f.ignoreChars = 1;
    if (f.maskMode) {
        if (!RemoveInField(f.text, f.mask, f.caret, false, f.chars, f.modes)) return;
        Changed(w, f);
        return;
    }
    const int len = static_cast<int>(f.text.size());
    if (len == 0 || f.caret <= 0) return;
    const int at = f.caret >= len ? PrevCharStart(f, len) : PrevCharStart(f, f.caret);
    f.text.erase(static_cast<size_t>(at), static_cast<size_t>(CharBytes(f, at)));
    f.caret = at;
    Changed(w, f);
}

void Delete(HWND w, LabField& f) {
    if (f.maskMode) {
        if (!RemoveInField(f.text, f.mask, f.caret, true, f.chars, f.modes)) return;
        Changed(w, f);
        return;
    }
    const int len = static_cast<int>(f.text.size());
    if (len == 0) return;
    const int at = f.caret >= len ? PrevCharStart(f, len) : f.caret;
    f.text.erase(static_cast<size_t>(at), static_cast<size_t>(CharBytes(f, at)));
    if (f.caret > static_cast<int>(f.text.size())) f.caret = static_cast<int>(f.text.size());
    Changed(w, f);
}

void Insert(HWND w, LabField& f) {
    if (f.maskMode) {
        if (!OpenInField(f.text, f.mask, f.caret, f.chars, f.modes)) return;
        Changed(w, f);
        return;
    }
    WindowDC dc(w, f.font);
    const int whole = TextWidth(dc.dc(), f.text.data(), static_cast<int>(f.text.size()));
    const int blank = TextWidth(dc.dc(), " ", 1);
    if (whole + blank + kFitMargin >= f.width - f.avgWidth / 2 || f.text.size() >= kMaxText) return;
    f.text.insert(static_cast<size_t>(f.caret), 1, ' ');
    Changed(w, f);
}

void MoveCaret(HWND w, LabField& f, int direction) {
    if (f.maskMode) {
        const Field here = FieldAt(f.mask, f.caret, f.chars);
        int to = f.caret + direction;
        if (to < here.start || to > here.end) to = direction < 0 ? PreviousField(f.mask, f.caret, f.chars)
                                                                 : NextField(f.mask, f.caret, f.chars);
        if (to < 0) {
            Beep();
            return;
        }
        f.caret = to;
    } else {
        const int len = static_cast<int>(f.text.size());
        if (direction < 0) {
            if (f.caret <= 0) return;
            f.caret = PrevCharStart(f, f.caret);
        } else {
            if (f.caret >= len) return;
            f.caret += CharBytes(f, f.caret);
        }
    }
    PlaceCaret(w, f);
}

void OnKey(HWND w, LabField& f, WPARAM vk) {
    if (vk >= VK_F1 && vk <= VK_F12) {
        if (!f.functionKeys) {
            Beep();
            return;
        }
        TypeChar(w, f, FunctionKeyByte(static_cast<int>(vk - VK_F1)));
        return;
    }
    if (BeepingKey(vk)) {
        Beep();
        return;
    }
    switch (vk) {
    case VK_BACK: Backspace(w, f); break;
    case VK_DELETE: Delete(w, f); break;
    case VK_INSERT: Insert(w, f); break;
    case VK_LEFT: MoveCaret(w, f, -1); break;
    case VK_RIGHT: MoveCaret(w, f, 1); break;
    default: break;
    }
}

// ---- Painting ----

// The printer symbol sign of a control code with symbol codes on, or 0.
char SymbolSign(unsigned char c, COLORREF* back) {
    if (c == 5 || c == 6 || c == 11 || (c >= 14 && c <= 19)) *back = kBlue;
    else if (c == 7 || c == 8 || c == 12 || (c >= 20 && c <= 25)) *back = kRed;
    else return 0;
    if (c == 5 || c == 7) return '+';
    if (c == 6 || c == 8) return '-';
    if (c == 11 || c == 12) return '6';
    return static_cast<char>('0' + (c >= 20 ? c - 20 : c - 14));
}

constexpr unsigned char kStyleBoldCode = 2, kStyleItalicCode = 9, kStyleUnderlineCode = 21;

void Paint(HWND w, LabField& f) {
    Notify(w, EN_UPDATE);
    // With both display modes off a control code is dropped from the text.
    if (!f.controlCodes && !f.styleCodes && !f.maskMode) {
        std::string kept;
        int caret = f.caret;
        for (size_t i = 0; i < f.text.size(); ++i) {
            if (static_cast<unsigned char>(f.text[i]) < kControlLimit) {
                if (static_cast<int>(i) < f.caret) --caret;
                continue;
            }
            kept.push_back(f.text[i]);
        }
        if (kept.size() != f.text.size()) {
            f.text = kept;
            f.caret = caret;
            SyncBlock(f);
        }
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    HGDIOBJ oldFont = f.font ? SelectObject(dc, f.font) : nullptr;
    HBRUSH back = GetSysColorBrush(COLOR_WINDOW);
    HGDIOBJ oldBrush = SelectObject(dc, back);
    Rectangle(dc, 0, 0, f.width, f.height);
    SelectObject(dc, oldBrush);
    const COLORREF windowColour = GetSysColor(COLOR_WINDOW), textColour = GetSysColor(COLOR_WINDOWTEXT);
    const bool password = (GetWindowLongA(w, GWL_STYLE) & kPasswordStyle) != 0;
    int x = kTextLeft;
    bool bold = false, italic = false, underline = false;
    HFONT styled = nullptr;
    LOGFONTA base{};
    if (f.font) GetObjectA(f.font, sizeof base, &base);
    else GetObjectA(GetStockObject(SYSTEM_FONT), sizeof base, &base);
    SetBkMode(dc, OPAQUE);
    if (!(password && !f.passwordChar)) {
        for (size_t i = 0; i < f.text.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(f.text[i]);
            COLORREF fg = textColour, bg = windowColour;
            char shown = static_cast<char>(c);
            int bytes = 1;
            if (password) {
                shown = static_cast<char>(f.passwordChar);
            } else if (f.functionKeys && FunctionByteLetter(c)) {
                shown = FunctionByteLetter(c);
                fg = kWhite;
                bg = kBlue;
            } else if (c < kControlLimit) {
                if (f.controlCodes) {
                    shown = static_cast<char>(c + 64);
                    if (f.symbolCodes) {
                        COLORREF b = 0;
                        if (char s = SymbolSign(c, &b)) {
                            shown = s;
                            fg = windowColour;
                            bg = b;
                        } else {
                            fg = windowColour;
                            bg = textColour;
                        }
                    } else {
                        fg = windowColour;
                        bg = textColour;
                    }
                } else if (f.styleCodes) {
                    if (c == kStyleBoldCode) bold = !bold;
                    else if (c == kStyleItalicCode) italic = !italic;
                    else if (c == kStyleUnderlineCode) underline = !underline;
                    else bold = italic = underline = false;
                    LOGFONTA lf = base;
                    lf.lfHeight = 0;
                    lf.lfWidth = 0;
                    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
                    lf.lfItalic = italic;
                    lf.lfUnderline = underline;
                    HFONT next = CreateFontIndirectA(&lf);
                    if (next) {
                        SelectObject(dc, next);
                        if (styled) DeleteObject(styled);
                        styled = next;
                    }
                    continue;
                } else {
                    continue;
                }
            } else if (f.maskMode && i < f.mask.size()) {
                const unsigned char m = static_cast<unsigned char>(f.mask[i]);
                if (m == kBlueInput) fg = kBlue;
                else if (ClassOf(m, f.chars) == PositionClass::Literal) fg = kMagenta;
            } else if (IsLeadByte(f, c) && i + 1 < f.text.size()) {
                bytes = 2;
            }
            SetTextColor(dc, fg);
            SetBkColor(dc, bg);
            const char* s = bytes == 2 ? f.text.data() + i : &shown;
            TextOutA(dc, x, kTextTop, s, bytes);
            x += TextWidth(dc, s, bytes);
            i += static_cast<size_t>(bytes - 1);
        }
    }
    if (oldFont) SelectObject(dc, oldFont);
    else SelectObject(dc, GetStockObject(SYSTEM_FONT));
    if (styled) DeleteObject(styled);
    EndPaint(w, &ps);
    if (f.firstPaint) {
        f.firstPaint = false;
        if (password) SetFocus(w);
    }
}

void SetMaskedText(HWND w, LabField& f, ATOM atom, const char* mask) {
    char name[64] = {};
    if (atom && GlobalGetAtomNameA(atom, name, sizeof name) >= 6) {
        f.chars.acceptAll = static_cast<unsigned char>(name[0]);
        f.chars.alphaNum = static_cast<unsigned char>(name[1]);
        f.chars.upperCase = static_cast<unsigned char>(name[2]);
        f.chars.signedDigit = static_cast<unsigned char>(name[3]);
        f.chars.digit = static_cast<unsigned char>(name[4]);
        f.chars.date = static_cast<unsigned char>(name[5]);
        GlobalDeleteAtom(atom);
    }
    f.mask = mask ? std::string(mask, strnlen(mask, kMaxText)) : std::string();
    f.text = EmptyText(f.mask, f.chars, f.modes);
    f.caret = 0;
    f.maskMode = !f.mask.empty();
    SyncBlock(f);
    PlaceCaret(w, f);
    Repaint(w);
}

void SetText(HWND w, LabField& f, const char* s) {
    const std::string in = s ? std::string(s, strnlen(s, kMaxText)) : std::string();
    if (f.maskMode) {
        f.text = MergeIntoMask(f.mask, in, f.chars, f.modes);
        if (f.text.empty()) f.text = EmptyText(f.mask, f.chars, f.modes);
        if (f.caret >= static_cast<int>(f.mask.size())) f.caret = 0;
        MoveOffLiteral(f);
    } else {
        f.text = in;
        if (f.caret > static_cast<int>(f.text.size())) f.caret = static_cast<int>(f.text.size());
    }
    SyncBlock(f);
    PlaceCaret(w, f);
    Repaint(w);
}

// EM_GETLINE: the text after the buffer's size word, never past that size.
LRESULT GetLine(const LabField& f, WPARAM line, char* buffer) {
    if (!buffer) return 0;
    if (line != 0) return 1;
    WORD size = 0;
    std::memcpy(&size, buffer, sizeof size);
    if (size <= kGetLineHeader) return 1;
    size_t n = f.text.size();
    const size_t room = static_cast<size_t>(size) - kGetLineHeader - 1;
    if (n > room) n = room;
    std::memcpy(buffer + kGetLineHeader, f.text.data(), n);
    buffer[kGetLineHeader + n] = 0;
    return 1;
}

void OnButtonDown(HWND w, LabField& f, int x) {
    WindowDC dc(w, f.font);
    const std::string s = Shown(f, w);
    int pos = 0, at = kTextLeft;
    while (pos < static_cast<int>(s.size())) {
        const int cw = TextWidth(dc.dc(), s.data() + pos, 1);
        if (x < at + cw) break;
        at += cw;
        ++pos;
    }
    f.caret = pos;
    SetFocus(w);
    SetCapture(w);
    f.captured = true;
    MoveOffLiteral(f);
    PlaceCaret(w, f);
}

LRESULT CALLBACK LabFieldProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    LabField* f = Get(w);
    if (msg == WM_CREATE) {
        auto made = std::make_unique<LabField>();
        made->textBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBufferBytes);
        if (!made->textBlock) return -1;
        const CREATESTRUCTA* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
        made->width = cs->cx;
        made->height = cs->cy;
        SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.get()));
        f = made.release();
        FontMetrics(w, *f);
        f->charLimit = (f->width - 1) / f->avgWidth;
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) SetText(w, *f, cs->lpszName);
        return 0;
    }
    if (!f) return DefWindowProcA(w, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY: {
        std::unique_ptr<LabField> owned(f);
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        if (owned->textBlock) GlobalFree(owned->textBlock);
        return DefWindowProcA(w, msg, wp, lp);
    }
    case WM_SETFONT:
        f->font = reinterpret_cast<HFONT>(wp);
        f->oemFont = f->font && f->font == static_cast<HFONT>(GetStockObject(OEM_FIXED_FONT));
        f->doubleByte = DoubleByteModeOf(f->font);
        FontMetrics(w, *f);
        if (f->charLimit == 0) f->charLimit = (f->width - 4) / f->avgWidth;
        if (LOWORD(lp)) Repaint(w);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(f->font);
    case WM_SETTEXT: SetText(w, *f, reinterpret_cast<const char*>(lp)); return TRUE;
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lp);
        if (!out || wp == 0) return 0;
        size_t n = f->text.size();
        if (n > wp - 1) n = wp - 1;
        std::memcpy(out, f->text.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(f->text.size());
    case WM_GETDLGCODE:
        return (GetWindowLongA(w, GWL_STYLE) & kPasswordStyle) ? DLGC_WANTCHARS : DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: Paint(w, *f); return 0;
    case WM_SETFOCUS:
        CreateCaret(w, nullptr, f->avgWidth, kCaretHeight);
        MoveOffLiteral(*f);
        PlaceCaret(w, *f);
        ShowCaret(w);
        Notify(w, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        DestroyCaret();
        Notify(w, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: OnButtonDown(w, *f, static_cast<short>(LOWORD(lp))); return 0;
    case WM_LBUTTONUP:
        if (f->captured) {
            ReleaseCapture();
            f->captured = false;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wp != VK_F10 && wp != VK_F12) return DefWindowProcA(w, msg, wp, lp);
        OnKey(w, *f, wp);
        return 0;
    case WM_KEYDOWN: OnKey(w, *f, wp); return 0;
    case WM_CHAR: OnChar(w, *f, static_cast<unsigned char>(wp)); return 0;
    case WM_IME_COMPOSITION: {
        const unsigned ch = static_cast<unsigned>(wp);
        if (ch && (lp & GCS_COMPSTR) && (lp & CS_NOMOVECARET)) {
            TypeChar(w, *f, static_cast<unsigned char>(ch >> 8));
            TypeChar(w, *f, static_cast<unsigned char>(ch & 0xFF));
            if (f->caret > 0) --f->caret;
        } else if (ch && (lp & GCS_RESULTSTR)) {
            TypeChar(w, *f, static_cast<unsigned char>(ch >> 8));
            TypeChar(w, *f, static_cast<unsigned char>(ch & 0xFF));
            f->ignoreChars = 2;
        }
        return DefWindowProcA(w, msg, wp, lp);
    }
    case EM_GETSEL: return f->caret;
    case EM_GETRECT:
        if (RECT* r = reinterpret_cast<RECT*>(lp)) GetWindowRect(w, r);
        return 1;
    case EM_GETMODIFY: return f->modified ? 1 : 0;
    case EM_GETLINECOUNT: return 1;
    case EM_GETHANDLE: return reinterpret_cast<LRESULT>(f->textBlock);
    case EM_LINELENGTH: return static_cast<LRESULT>(f->text.size());
    case EM_GETLINE: return GetLine(*f, wp, reinterpret_cast<char*>(lp));
    case EM_LIMITTEXT: f->charLimit = static_cast<int>(wp); return 1;
    case EM_CANUNDO: return 0;
    case EM_SETPASSWORDCHAR: f->passwordChar = static_cast<unsigned char>(wp); return 1;
    case LFM_GETMASK: {
        char* out = reinterpret_cast<char*>(lp);
        if (!out) return 0;
        size_t n = f->mask.size();
        if (wp && n > wp) n = wp;
        std::memcpy(out, f->mask.data(), n);
        out[n] = 0;
        return 0;
    }
    case LFM_SETMASKEDTEXT:
        SetMaskedText(w, *f, static_cast<ATOM>(wp), reinterpret_cast<const char*>(lp));
        return 0;
    case LFM_SETSYMBOLCODES: f->symbolCodes = true; return 0;
    case LFM_ALLOWFUNCTIONKEYS: f->functionKeys = wp != 0; return 0;
    case LFM_UPPERCASEON: f->modes.upperCase = true; return 0;
    case LFM_UPPERCASEOFF: f->modes.upperCase = false; return 0;
    case LFM_DIGITSONLYON: f->modes.digitsOnly = true; return 0;
    case LFM_DIGITSONLYOFF: f->modes.digitsOnly = false; return 0;
    case LFM_SETCONTROLCODEMODE: f->controlCodes = wp != 0; Repaint(w); return 0;
    case LFM_SETCONTROLCHARMODE: f->styleCodes = wp != 0; Repaint(w); return 0;
    default: return DefWindowProcA(w, msg, wp, lp);
    }
}

}  // namespace

void RegisterLabFieldClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    if (GetClassInfoA(instance, LABFIELD_CLASS, &wc)) return;
    wc.style = kClassStyle;
    wc.lpfnWndProc = LabFieldProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_UPARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    wc.lpszClassName = LABFIELD_CLASS;
    RegisterClassA(&wc);
}

}  // namespace strikod
