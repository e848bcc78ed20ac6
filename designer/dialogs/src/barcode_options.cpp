// The barcode dialog's option dialogs: UPC positions, GS1 DataBar layout,
// MSI and Codabar check digits, the add-on's link and the odd Interleaved
// 2 of 5 warning. Each reads and writes the barcode working block.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "dialog_common.h"
#include "tg_barcode_dialog.h"
#include "tg_barcode_res.h"
#include "tg_barcode_rules.h"
#include "tg_model.h"

namespace tg {
namespace {

constexpr int kSetupScheme = 2;  // DlgColorScheme2
constexpr int kTextOk = 20040, kTextCancel = 20041;
constexpr const char* kPositionWords[] = {"none", "bottom", "middle"};
constexpr int kRssPointsDefault = 12;
constexpr int kRssTitleText = 6003;
constexpr int kSeparatorChoices = 7;
constexpr int kSegmentChoices = 10;

BarcodeKindData& Work() { return WorkingBlock(kKindBarcode).barcode; }
HINSTANCE InstanceOf(HWND w) { return reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(w, GWLP_HINSTANCE)); }
bool Checked(HWND d, int id) { return IsDlgButtonChecked(d, id) == BST_CHECKED; }
void Check(HWND d, int id, bool on) { CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND d, int id, bool on) { EnableWindow(GetDlgItem(d, id), on ? TRUE : FALSE); }

template <std::size_t N>
void LocaliseTable(HWND d, const DialogTextItem (&t)[N]) {
    Localise(d, t, static_cast<int>(N));
}

bool Colour(HWND d, UINT msg, WPARAM wp, LPARAM lp, INT_PTR* r) { return DialogColour(d, msg, wp, lp, kSetupScheme, r); }

// OK runs accept (which stores the controls) and ends with 1; Cancel ends
// with 0 and changes nothing. True when the message was one of them.
template <class Accept>
bool OkOrCancel(HWND d, UINT msg, WPARAM wp, Accept accept) {
    if (msg != WM_COMMAND) return false;
    if (LOWORD(wp) == IDOK) {
        accept();
        EndDialog(d, 1);
        return true;
    }
    if (LOWORD(wp) == IDCANCEL) {
        EndDialog(d, 0);
        return true;
    }
    return false;
}

// ---- ADVANCED ----
const DialogTextItem kAdvancedTexts[] = {{0, 6850}, {IDC_ADV_CHECK_LABEL, 6851}, {IDC_ADV_SYSTEM_LABEL, 6852},
                                         {IDOK, kTextOk}, {IDCANCEL, kTextCancel}};

void FillPositions(HWND d, int id, int selected) {
    for (const char* word : kPositionWords) SendDlgItemMessageA(d, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word));
    SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

INT_PTR CALLBACK AdvancedDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    if (msg == WM_INITDIALOG) {
        LocaliseTable(d, kAdvancedTexts);
        FillPositions(d, IDC_ADV_CHECK_POS, BarUpcCheckPos(Work()));
        FillPositions(d, IDC_ADV_SYSTEM_POS, BarUpcSystemPos(Work()));
        return TRUE;
    }
    return OkOrCancel(d, msg, wp, [&] {
        const LRESULT check = SendDlgItemMessageA(d, IDC_ADV_CHECK_POS, CB_GETCURSEL, 0, 0);
        const LRESULT system = SendDlgItemMessageA(d, IDC_ADV_SYSTEM_POS, CB_GETCURSEL, 0, 0);
        if (check >= 0) BarUpcCheckPos(Work()) = static_cast<std::uint8_t>(check);
        if (system >= 0) BarUpcSystemPos(Work()) = static_cast<std::uint8_t>(system);
    }) ? TRUE : FALSE;
}

// ---- RSSADVANCED ----
const DialogTextItem kRssTexts[] = {{IDC_RSS_VARIANT_GROUP, 5103},   {IDC_RSS_READABLE_GROUP, 5145},
                                    {IDC_RSS_SEPARATOR_LABEL, 8381}, {IDC_RSS_SEGMENTS_LABEL, 8380},
                                    {IDC_RSS_UCC, 8382},             {IDC_RSS_COMPOSITE, 8383},
                                    {IDC_RSS_POINTS_LABEL, 5121},    {IDOK, kTextOk},
                                    {IDCANCEL, kTextCancel}};
bool g_rssReadable = true;

int CheckedVariant(HWND d) {
    for (int id = IDC_RSS_VARIANT_FIRST; id <= IDC_RSS_VARIANT_LAST; ++id)
        if (Checked(d, id)) return id - IDC_RSS_VARIANT_FIRST;
    return 0;
}

void EnableRssControls(HWND d) {
    const int v = CheckedVariant(d);
    for (int id : {IDC_RSS_READABLE_GROUP, IDC_RSS_ABOVE, IDC_RSS_PARENS}) Enable(d, id, g_rssReadable);
    const bool spaces = g_rssReadable && Checked(d, IDC_RSS_PARENS);
    Enable(d, IDC_RSS_SPACES, spaces);
    if (!spaces) Check(d, IDC_RSS_SPACES, false);
    const bool separator = v == 2 || v == 3 || v == kRssExpandedStacked;
    Enable(d, IDC_RSS_SEPARATOR_LABEL, separator);
    Enable(d, IDC_RSS_SEPARATOR, separator);
    Enable(d, IDC_RSS_SEGMENTS_LABEL, v == kRssExpandedStacked);
    Enable(d, IDC_RSS_SEGMENTS, v == kRssExpandedStacked);
    const bool expanded = v == kRssExpanded || v == kRssExpandedStacked;
    Enable(d, IDC_RSS_UCC, expanded);
    if (!expanded) Check(d, IDC_RSS_UCC, true);
}

INT_PTR CALLBACK RssDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    BarcodeKindData& b = Work();
    if (msg == WM_INITDIALOG) {
        LocaliseTable(d, kRssTexts);
        std::string title = DialogShellServices().Text(kRssTitleText);
        title = title.substr(0, title.find('.'));
        SetWindowTextA(d, ("RSS " + title).c_str());
        char s[16];
        for (int i = 1; i <= kSeparatorChoices; ++i) {
            std::snprintf(s, sizeof s, "%dX", i);
            SendDlgItemMessageA(d, IDC_RSS_SEPARATOR, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        for (int i = 1; i <= kSegmentChoices; ++i) {
            std::snprintf(s, sizeof s, "%d", 2 * i);
            SendDlgItemMessageA(d, IDC_RSS_SEGMENTS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        }
        SendDlgItemMessageA(d, IDC_RSS_SEPARATOR, CB_SETCURSEL, BarSeparatorChoice(b), 0);
        SendDlgItemMessageA(d, IDC_RSS_SEGMENTS, CB_SETCURSEL, BarSegmentsChoice(b), 0);
        const int o = b.symbologyOptions;
        Check(d, IDC_RSS_VARIANT_FIRST + (o & kOpt2RssVariant), true);
        Check(d, IDC_RSS_PARENS, !(o & kOpt2RssNoParens));
        Check(d, IDC_RSS_SPACES, (o & kOpt2RssSpaces) != 0);
        Check(d, IDC_RSS_ABOVE, (o & kOpt2RssAbove) != 0);
        Check(d, IDC_RSS_UCC, !(o & kOpt2RssNotUccEan));
        Check(d, IDC_RSS_COMPOSITE, (o & kOpt2RssComposite) != 0);
        SetDlgItemInt(d, IDC_RSS_POINTS, BarRssTextPoints(b), FALSE);
        EnableRssControls(d);
        return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    const int id = LOWORD(wp);
    if ((id >= IDC_RSS_VARIANT_FIRST && id <= IDC_RSS_VARIANT_LAST) || id == IDC_RSS_PARENS) {
        EnableRssControls(d);
        return TRUE;
    }
    if (id == IDOK) {
        const LRESULT sep = SendDlgItemMessageA(d, IDC_RSS_SEPARATOR, CB_GETCURSEL, 0, 0);
        const LRESULT seg = SendDlgItemMessageA(d, IDC_RSS_SEGMENTS, CB_GETCURSEL, 0, 0);
        if (sep >= 0) BarSeparatorChoice(b) = static_cast<std::uint8_t>(sep);
        if (seg >= 0) BarSegmentsChoice(b) = static_cast<std::uint8_t>(seg);
        int o = CheckedVariant(d);
        if (Checked(d, IDC_RSS_COMPOSITE)) o |= kOpt2RssComposite;
        if (!Checked(d, IDC_RSS_UCC)) o |= kOpt2RssNotUccEan;
        if (!Checked(d, IDC_RSS_PARENS)) o |= kOpt2RssNoParens;
        if (Checked(d, IDC_RSS_SPACES)) o |= kOpt2RssSpaces;
        if (Checked(d, IDC_RSS_ABOVE)) o |= kOpt2RssAbove;
        b.symbologyOptions = static_cast<std::uint8_t>(o);
        BOOL ok = FALSE;
        const UINT points = GetDlgItemInt(d, IDC_RSS_POINTS, &ok, FALSE);
        BarRssTextPoints(b) = static_cast<std::uint8_t>(ok && points > 0 && points < 256 ? points : kRssPointsDefault);
        EndDialog(d, 1);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
    }
    return FALSE;
}

// ---- MSIADVANCED ----
const DialogTextItem kMsiTexts[] = {{0, 8550},           {IDC_MSI_MOD10, 8551},      {IDC_MSI_MOD11, 8552},
                                    {IDC_MSI_TWO, 8553}, {IDC_MSI_USE_ONE, 8554},    {IDC_MSI_HIDE_MOD10, 8555},
                                    {IDOK, kTextOk},     {IDCANCEL, kTextCancel}};

INT_PTR CALLBACK MsiDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    BarcodeKindData& b = Work();
    if (msg == WM_INITDIALOG) {
        LocaliseTable(d, kMsiTexts);
        const int o = b.symbologyOptions;
        Check(d, IDC_MSI_TWO, (o & kOpt2MsiTwoDigits) != 0);
        Check(d, IDC_MSI_USE_ONE, (o & kOpt2MsiUseOne) != 0);
        Check(d, IDC_MSI_HIDE_MOD10, (o & kOpt2MsiHideMod10) != 0);
        Check(d, (o & kOpt2MsiMod11) ? IDC_MSI_MOD11 : IDC_MSI_MOD10, true);
        return TRUE;
    }
    return OkOrCancel(d, msg, wp, [&] {
        int o = 0;
        if (Checked(d, IDC_MSI_TWO)) {
            o |= kOpt2MsiTwoDigits;
            b.checkDigit = 1;
        }
        if (Checked(d, IDC_MSI_USE_ONE)) o |= kOpt2MsiUseOne;
        if (Checked(d, IDC_MSI_HIDE_MOD10)) o |= kOpt2MsiHideMod10;
        if (Checked(d, IDC_MSI_MOD11)) o |= kOpt2MsiMod11;
        b.symbologyOptions = static_cast<std::uint8_t>(o);
    }) ? TRUE : FALSE;
}

// ---- CODABARADVANCED ----
const DialogTextItem kCodabarTexts[] = {{0, 7000}, {IDC_CODABAR_MOD10, 7001}, {IDC_CODABAR_MOD16, 7002},
                                        {IDOK, kTextOk}, {IDCANCEL, kTextCancel}};

INT_PTR CALLBACK CodabarDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    BarcodeKindData& b = Work();
    if (msg == WM_INITDIALOG) {
        LocaliseTable(d, kCodabarTexts);
        Check(d, (b.symbologyOptions & kOpt2CodabarMod10) ? IDC_CODABAR_MOD10 : IDC_CODABAR_MOD16, true);
        return TRUE;
    }
    return OkOrCancel(d, msg, wp, [&] {
        b.symbologyOptions = Checked(d, IDC_CODABAR_MOD10) ? kOpt2CodabarMod10 : 0;
    }) ? TRUE : FALSE;
}

// ---- ADDON25_LINKED ----
const DialogTextItem kAddOnTexts[] = {{0, 7200}, {IDC_ADDON_LINKED, 7201}, {IDC_ADDON_MAIN_LABEL, 7202},
                                      {IDOK, kTextOk}, {IDCANCEL, kTextCancel}};
constexpr char kLinkMark = '>';
constexpr int kNameChars = 14;

INT_PTR CALLBACK AddOnDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    BarcodeKindData& b = Work();
    if (msg == WM_INITDIALOG) {
        LocaliseTable(d, kAddOnTexts);
        SendDlgItemMessageA(d, IDC_ADDON_MAIN, EM_LIMITTEXT, kNameChars, 0);
        if (b.name[0] == kLinkMark) {
            Check(d, IDC_ADDON_LINKED, true);
            SetDlgItemTextA(d, IDC_ADDON_MAIN, std::string(b.name + 1, strnlen(b.name + 1, sizeof b.name - 1)).c_str());
        }
        return TRUE;
    }
    return OkOrCancel(d, msg, wp, [&] {
        if (Checked(d, IDC_ADDON_LINKED)) {
            const std::string name = std::string(1, kLinkMark) + DlgText(d, IDC_ADDON_MAIN, kNameChars);
            std::memset(b.name, 0, sizeof b.name);
            std::memcpy(b.name, name.data(), std::min(name.size(), sizeof b.name - 1));
        } else if (b.name[0] == kLinkMark) {
            std::memset(b.name, 0, sizeof b.name);
        }
    }) ? TRUE : FALSE;
}

// ---- INTERLEAVE2_5 ----
std::string g_oddContent;

INT_PTR CALLBACK InterleaveWarningProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR r = 0;
    if (Colour(d, msg, wp, lp, &r)) return r;
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    BarcodeKindData& b = Work();
    switch (LOWORD(wp)) {
    case IDC_I25_INSERT_ZERO:
        SetDlgItemTextA(GetParent(d), IDC_BAR_CONTENT, ("0" + g_oddContent).c_str());
        b.symbologyOptions |= kOpt2I25ZeroDigit;
        EndDialog(d, 0);
        return TRUE;
    case IDC_I25_OK:
        EndDialog(d, 0);
        return TRUE;
    case IDC_I25_INSERT_DUMMY:
        b.symbologyOptions = static_cast<std::uint8_t>(b.symbologyOptions & ~kOpt2I25ZeroDigit);
        EndDialog(d, 1);
        return TRUE;
    default:
        return FALSE;
    }
}

INT_PTR Run(HWND owner, const char* name, DLGPROC proc) {
    return DialogBoxParamA(InstanceOf(owner), name, owner, proc, 0);
}

}  // namespace

INT_PTR RunUpcAdvancedDialog(HWND owner) { return Run(owner, "ADVANCED", AdvancedDlgProc); }
INT_PTR RunRssAdvancedDialog(HWND owner, bool humanReadable) {
    g_rssReadable = humanReadable;
    return Run(owner, "RSSADVANCED", RssDlgProc);
}
INT_PTR RunMsiAdvancedDialog(HWND owner) { return Run(owner, "MSIADVANCED", MsiDlgProc); }
INT_PTR RunCodabarAdvancedDialog(HWND owner) { return Run(owner, "CODABARADVANCED", CodabarDlgProc); }
INT_PTR RunAddOnLinkDialog(HWND owner) { return Run(owner, "ADDON25_LINKED", AddOnDlgProc); }
INT_PTR RunInterleaveWarning(HWND owner, const std::string& content) {
    g_oddContent = content;
    return Run(owner, "INTERLEAVE2_5", InterleaveWarningProc);
}

}  // namespace tg
