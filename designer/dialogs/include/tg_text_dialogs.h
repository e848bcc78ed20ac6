// The text field dialogs: single-line (SINGLELINETEXT) and multi-line
// (MULTILINETEXT) texts, their font, style and size menu (MENU_TEXT) with
// the DOTSIZE and TEXTSIZE dialogs, the format characters of input masks,
// the TEXTFIELDHELP list, the TAB ruler and the Unicode paste of the
// multi-line edit. The dialogs edit working copies and change the field
// table only on OK, under one table lock (one undo step).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_colour_choice.h"
#include "tg_field_record.h"
#include "tg_format_chars.h"

namespace tg {

// Characters of a TrueType face handed between the text dialogs and the
// font chooser (its buffer holds one more, the end).
constexpr int kTextFaceChars = 31;

// ---- What the text dialogs ask of the program ----
class TextDialogShell {
public:
    virtual ~TextDialogShell() = default;
    // The module whose templates and menu the dialogs use.
    virtual HINSTANCE Instance() = 0;
    // A modal dialog of a template of that module; its result.
    virtual INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) = 0;
    // The same in the template's language variant (the Japanese one while
    // the Japanese language file is loaded).
    virtual INT_PTR RunLangDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) = 0;
    // A language text, "" when missing; a message table entry likewise.
    virtual std::string Text(int number) = 0;
    virtual std::string Message(int number) = 0;
    // The program's dialog font; null keeps the template's. The program has
    // no font of its own for dialogs, so none is asked for.
    virtual HFONT DialogFont() { return nullptr; }
    // The window whose device context texts are measured on.
    virtual HWND MainWindow() = 0;
    // Where a new field goes: the last mouse position on the view, in label units.
    virtual POINT NewFieldPosition() = 0;
    virtual void ClearSelection() = 0;
    virtual void RefreshPrinterSelection() = 0;
    // The driver's next printer font after `previous` (0: the first) with
    // its name; 0 after the last.
    virtual int EnumPrinterFonts(char* name, int previous) = 0;
    // Lengths in the display unit; the default is millimetres.
    virtual std::string UnitName() = 0;
    virtual std::string FormatLength(int labelUnits);
    virtual bool ParseLength(const char* text, int* labelUnits);
    // The TrueType font chooser; IDOK and the face (at most kTextFaceChars).
    virtual INT_PTR TrueTypeFontDialog(HWND owner, char* face);
    // A stored face (12 bytes) and its check byte as a face of the font
    // table; the default takes the stored name, "Arial" when empty.
    virtual std::string MapFontFace(const char* stored, std::uint8_t hash);
    // The colour chooser over the driver's colours: the chosen colour's
    // index, or -1 when cancelled.
    virtual int ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current) = 0;
    // The index of the driver's white in its colour table 1; 0 without one.
    virtual int WhiteColourIndex() = 0;
    // The [VIEW] SmallMenu option.
    virtual bool SmallMenu() = 0;
    // The label was changed by a dialog: mark it and repaint.
    virtual void LabelChanged() = 0;
    // The device and port text of the current printer slot.
    virtual std::string CurrentPrinterPort() = 0;
    // A text at a free angle laid out again: its turned bitmap and
    // rectangle made anew for its size, its left-top corner kept (the
    // table is locked).
    virtual void RefitFreeAngleText(int index) = 0;

    static constexpr int kDefaultFieldOffset = 20;
};
// Null: none installed (a call then ends the program); not owned.
void SetTextDialogShell(TextDialogShell* shell);
TextDialogShell& TextDialogShellServices();

// ---- State shared by the text dialogs for the program's run ----
enum : std::uint8_t {
    kDlgNoPrint = 0x01,
    kDlgPreprinted = 0x02,
    kDlgLocked = 0x04,
    kDlgAutoUnderline = 0x08,
    kDlgInverse = 0x10,
};
struct FieldDialogFlags {
    std::uint8_t bits = 0;
    int rotation = 0;  // quarter turns of the field being edited
};
struct TextDialogState {
    int editedFieldIndex = -1;  // EditedFieldIndex: -1 a new field
    FieldDialogFlags flags;
    std::string chosenWindowsFont;  // ChosenWindowsFont: empty for a printer font
    int textDialogKind = 0;         // 0 single-line, 1 multi-line
    bool counterTextMode = false;
    bool initialising = false;
    bool textTemplateValid = false;
    bool multiTextTemplateValid = false;
    HFONT previewFont = nullptr;
    HMENU fontPopup = nullptr;
    HMENU menuBar = nullptr;
    int fontMenuOffset = 0;  // -1: the bar has no "Printer Font" popup
    int openingAlignment = 0;
    std::string openingValue;
    std::uint32_t openingTabMask = 0;
    std::uint32_t workingText = 0;  // WorkingTextBlock key
    HFONT pasteFont = nullptr;
    WNDPROC savedEditProc = nullptr;
    char rulerFlags[77] = {};
};
TextDialogState& TextDialogs();
bool HasWindowsFont();

// ---- The dialogs ----
INT_PTR CALLBACK SingleLineTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK MultiLineTextDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK DotSizeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK TextSizeDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK TextFieldHelpDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp);
void InitSingleLineTextDlg(HWND dialog);
void SingleLineTextDlgCommand(HWND dialog, int id, int code);
void MultiLineTextDlgCommand(HWND dialog, int id, int code);
// Opens the dialog of a text kind (1 or 7) for field index (-1: a new
// field); 1 when the field table changed.
int RunTextFieldDialog(HWND owner, int kind, int index);

// Measures a text and creates (index -1) or updates a single-line text
// field from the kind data; 1 and the field's index in *outIndex, or 0.
int ApplyTextFieldToLabel(int index, const char* text, KindData& kd, int rotation, std::uint8_t noPrint,
                          int* outIndex, const char* windowsFace);
// The extent (label units, the real-size mapping) of a multi-line text
// with the kind data's attributes, turned by a quarter turn, in the
// Windows face when it prints in one; with a line pitch the lines after
// the first stand that far apart.
SIZE MeasureMultiTextField(const KindData& kd, const char* text, int rotation, const char* windowsFace);
// The font and size a new text takes before any text was made: the
// driver's default font, else a Windows font sized to the label; the
// Windows face, or empty for a printer font.
std::string SetNewTextFont(TextKindData& t);
void UpdateTextLayoutControls(HWND dialog, int fontNumber, int textFlags, char marker);
void UpdateFixedLengthOption(HWND dialog, char marker, std::uint8_t* optionByte);
int LabelUnitsToPoints(int units);
int GetFieldFontName(char* out, const FieldRecord& record);
int GetFieldFontNameByIndex(char* out, int index);
void GetChosenWindowsFont(HWND dialog, char* out);
int FieldIsTransparent(const KindData& kd, int kind);
void EnableSourceControls(HWND dialog, char marker);
// The lines of a multi-line edit joined with CR LF: an empty last line is
// dropped, an empty middle line written as one blank. The whole text.
std::string GetMultiLineEditText(HWND dialog, int editId, int lineCount);
// The same into a caller's buffer of at least text length + line count + 1
// bytes; the length + 1.
int GetMultiLineEditText(HWND dialog, int editId, int lineCount, char* out);
// The joining rule on lines already read.
std::string JoinEditLines(const std::vector<std::string>& lines);

// ---- Font, style and size ----
void BuildTextMenu(HWND dialog);
int LocalizeTextMenu(HMENU menu);
void RefreshFontMenu(HWND dialog, HMENU menu, int fontNumber);
void ShowFontPreview(HWND dialog, int on, const char* face, int style, int multiLine);
void ReleasePreviewFont(HWND dialog);
void DestroyDialogMenu();
void ShowPointSizeControls(HWND dialog, int fontNumber, std::uint8_t* flags, std::uint16_t heightWord);
void CheckStyleItems(HMENU menu, int style);
int FontChangeResetsSize(int newFont, int oldFont);
// The style word after a style command of the menu.
std::uint16_t StyleAfterCommand(std::uint16_t style, int command);
// A DOTSIZE length (label units) as a width or height word.
std::uint16_t DotSizeWord(int value, bool width, bool windowsDriver, bool windowsFace);
// "Size in points": the height word of a point size.
std::uint16_t PointsHeightWord(int points);
constexpr int kMinAcceptedPoints = 3;
// Font commands of the text dialogs' menu: 100 to 168, the style commands,
// "Expansion" and "TTfont". True when handled.
bool TextMenuCommand(HWND dialog, int id);

// ---- Format characters and masks ----
int IsMaskCharacter(int c);
void SetFormatCharsOnControl(HWND window, int control, const char* mask);
// The six format characters as the atom's name.
std::string FormatCharsAtomName(const FormatChars& chars);
void FillFormatCharCombo(HWND dialog, int init);
void SelectFormatCharEntry(HWND dialog, int c);
int SelectedFormatChar(HWND dialog);
void FormatCharCommand(HWND dialog, int id);
void ShowDataLength(HWND dialog);
void ShowMaskLength(HWND dialog);
// The language text of the format list entry of a mask character (1280 to
// 1285).
int FormatCharEntryText(int c, const FormatChars& chars);
// The character of an entry's text number.
int FormatCharOfEntryText(int text, const FormatChars& chars);

// ---- Help, TAB ruler and paste ----
constexpr int kRulerColumns = 77;
constexpr int kRulerColumnPixels = 3;
int TabBitToColumn(int bit);
// Columns 76 and beyond fold onto the highest bit.
int ColumnToTabBit(int column);
std::string RulerText(const char flags[kRulerColumns]);
void RulerFromMask(std::uint32_t mask, char flags[kRulerColumns]);
std::uint32_t MaskFromRuler(const char flags[kRulerColumns]);
// One TEXTFIELDHELP entry: the line as listed and the empty lines after it.
struct HelpLine {
    std::string text;
    int blankLines = 0;
};
HelpLine MakeHelpLine(const std::string& languageText, const FormatChars& chars);
void ApplyTabStops(HWND dialog);
void ToggleTabAtPoint(HWND dialog, int button, int x, int y);
void BuildTabRuler(HWND dialog);
void UpdateInverseCheck(HWND dialog);
void LimitSourceListText(HWND dialog, int n);
LRESULT CALLBACK PasteUnicodeEditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp);
// A Unicode text in a code page; false when it cannot be converted.
bool UnicodeToCodePage(const wchar_t* text, unsigned codePage, std::string& out);

}  // namespace tg
