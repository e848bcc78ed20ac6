// What the text dialogs' files share: the driver query codes they send,
// the words of the working block they edit and small control helpers.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_dialog_services.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_text_dialogs.h"

namespace tg {

// Driver queries of the text dialogs.
enum TextQuery : int {
    kDqTextHook = 2,
    kDqCapabilities = 1,
    kDqDefaultFont = 5,
    kDqDoubleByteFont = 9,
    kDqFieldRect = 13,
    kDqCounterSpacing = 20,
    kDqUppercaseFont = 32,
    kDqStyleItems = 34,
    kDqFontMenu = 44,
    kDqMargins = 47,
    kDqFactorMaxima = 48,
    kDqSizeList = 49,
    kDqRewriteText = 51,
    kDqLargestSpacing = 55,
    kDqCanAlign = 57,
    kDqNoSpacing = 77,
    kDqSmallestSpacing = 78,
    kDqInputMask = 85,
    kDqFixedSizes = 86,
    kDqCapabilities2 = 91,
    kDqSetColour = 93,
    kDqSpacingIsCount = 130,
    kDqPointSizes = 134,
    kDqSetInverse = 172,
};
constexpr std::uint32_t kCapsTextHook = 0x01;
constexpr std::uint32_t kCapsDoubleByteCheck = 0x20;
constexpr std::uint32_t kCaps2Transparent = 0x40000;

constexpr std::uint8_t kTextFlagInverse = 0x01;
constexpr std::uint8_t kTextFlagFit = 0x04;
constexpr std::uint8_t kTextFlagPoints = 0x08;
constexpr std::uint8_t kMultiFlagParagraph = 0x10;
constexpr std::uint8_t kOptionTransparent = 0x10;
constexpr std::uint8_t kOptionLogData = 0x08;
constexpr std::uint8_t kStatePreprinted = 0x01;
constexpr std::uint8_t kStateLocked = 0x02;
constexpr std::uint8_t kStateAutoUnderline = 0x04;
constexpr std::uint8_t kStateColourSet = 0x08;
constexpr std::uint8_t kStateUtf8 = 0x80;
// Multi-line kind data beyond the named members (offsets into KindData).
constexpr std::size_t kMultiOptions = 17;
constexpr std::size_t kMultiTextColour = 18;
constexpr std::size_t kMultiLineCount = 19;  // u16
constexpr std::uint16_t kAlignLeft = 1561, kAlignCentre = 1562, kAlignRight = 1563;
constexpr int kSpacingWordBase = 400;
constexpr int kFirstPrinterFont = 100, kLastPrinterFont = 168;
constexpr int kMessageArgument = 2;
constexpr int kTextNoText = 26;
constexpr int kTextUpperCaseOnly = 24;
constexpr int kMaxDataChars = 77;
constexpr int kMaxMaskChars = 77;
constexpr int kMaxNameChars = 12;
constexpr int kMultiNameChars = 14;
constexpr int kSourceListChars = 100;

// The point sizes a driver lists for a printer font (query 49); empty
// when it lists none.
constexpr int kMaxListedSizes = 255;
std::vector<unsigned char> DriverSizeList(int font);

// The linked-data preview of the single-line dialog: the sample of a
// source name taken when the dialog opens, and the commands that show it
// (true when the command was the preview's alone).
void TakeSourceSample(HWND dialog, const std::string& sourceName);
bool LinkedPreviewCommand(HWND dialog, int id, int code, char marker);
// The multi-line dialog's template in the source list: picked names join
// it with "+", and its expansion is shown as the text (true when handled).
void BeginSourceTemplate(const std::string& templateText);
bool InsertSourceValue(HWND dialog, int id, int code);

// The single-line dialog's own texts and the text menu bar, which a
// counter text's dialog puts up itself.
// The source the dialog's radio buttons choose.
char CheckedMarker(HWND dialog, bool multi);
void LocaliseSingleLineDialog(HWND dialog);
void LoadTextMenu(HWND dialog);
// The colour buttons after a change of face (their colours follow it).
void RefreshTextColourControls(HWND dialog);
// Taller by the menu bar's caption height, centred on the work area.
void GrowForMenuAndCentre(HWND dialog);
INT_PTR CALLBACK CounterTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);

// The words of the working block that TextDialogKind selects.
struct TextWords {
    std::uint8_t* flags;
    std::uint16_t* style;
    std::uint16_t* width;
    std::int16_t* font;
    std::uint16_t* height;
    std::uint16_t* spacing;
};
inline TextWords CurrentTextWords() {
    if (TextDialogs().textDialogKind == 0) {
        TextKindData& t = WorkingBlock(kKindText).text;
        return {&t.flags, &t.style, &t.widthSize, &t.fontNumber, &t.heightSize, &t.driverSizeCode};
    }
    MultiTextKindData& m = WorkingBlock(kKindMultiText).multi;
    return {&m.flags, &m.style, &m.widthSize, &m.fontNumber, &m.heightSize, &m.driverSizeCode};
}

inline int Query(int value, int code) { return DialogPrintServices().DrvQueryInt(value, code); }
inline std::uint32_t DriverCaps() { return DialogPrintServices().DrvGetCapabilities(); }

inline void EnableItem(HWND dialog, int id, bool on) {
    if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, on);
}
inline void ShowItemIf(HWND dialog, int id, bool on) {
    if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, on ? SW_SHOW : SW_HIDE);
}
inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
inline void Check(HWND dialog, int id, bool on) {
    if (GetDlgItem(dialog, id)) CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}
inline void Beep() { DialogShellServices().Beep(); }

// Counter-text mode: the driver is handed an empty field rectangle.
inline void ClearDriverFieldRect() {
    RECT empty{};
    DialogPrintServices().DrvQueryPtr(&empty, kDqFieldRect);
}

}  // namespace tg
