// The label view: how label units land on the main window's pixels, the
// edit-mode painting of the label and its text fields, the fonts of text
// fields and the pictures of the label or one field. The view reads the
// shell's view state and the label model; neither calls the view except
// through the seams that Tagdesk's composition root fills with LabelView.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tg_common.h"
#include "tg_field_record.h"

namespace tg {
class TextMeasure;
}

namespace tgview {

// View modes (the view commands).
constexpr int kViewRealSize = 140;
constexpr int kViewFit = 141;
constexpr int kViewZoomIn = 143;
constexpr int kViewZoomOut = 150;

// Origins and extents of the last mapping saved, without a device context.
struct SavedMapping {
    std::int32_t viewportOrgX = 0, viewportOrgY = 0;
    std::int32_t windowOrgX = 0, windowOrgY = 0;
    std::int32_t viewportExtX = 1, viewportExtY = 1;
    std::int32_t windowExtX = 1, windowExtY = 1;
};

// One scroll bar as the view last set it.
struct ScrollAxis {
    int step = 0;        // pixels of 1 mm at real size
    int content = 0, available = 0;
    int maxPos = 0;
    bool on = false;
    int pos = 0;         // 0 while the bar is off
};

struct ViewMapping {
    int panelWidth = 0;                 // print-mode data entry panel
    std::int16_t rulerWidth = 0, rulerHeight = 0;
    RECT labelUnits{};                  // (0, 0, W, L)
    RECT labelDevice{};                 // where the label lies unscrolled
    SavedMapping saved;
    ScrollAxis h, v;
    bool recalcRunning = false;
    int measuring = 0;                  // text measurement on a scratch context
    int drawingText = 0;                // a text run is being drawn
    bool printBatch = false;            // a print batch is being prepared
    int busy = 0;                       // renders into bitmaps
    bool touchedScroll = false;         // the last ApplyViewMapping set the ranges
};
ViewMapping& Mapping();
void ResetViewState();

// ---- Mapping.
void SetLabelMapping(HDC hdc, int mode);  // 0: the current view mode
void ApplyViewMapping(HDC hdc, int mode);
void SaveDcMapping(HDC hdc);
void LabelToDevice(RECT* out, const RECT* in);
void DeviceToLabel(RECT* out, const RECT* in);
void LabelSizeToDevice(SIZE* out, const SIZE* in);
void DeviceSizeToLabel(SIZE* out, const SIZE* in);
RECT MapLabelToDevice(const SavedMapping& m, const RECT& in);
RECT MapDeviceToLabel(const SavedMapping& m, const RECT& in);
void RecalcViewLayout(bool remap, bool repaint);
void RecalcView();
void InitScrollSteps(HWND hwnd);
void SetHScrollRange(HWND hwnd, int content, int available);
void SetVScrollRange(HWND hwnd, int content, int available);
void ResetHScrollRange(HWND hwnd, int content, int available);
void ResetVScrollRange(HWND hwnd, int content, int available);
int GetHScrollOffset(HWND hwnd);
int GetVScrollOffset(HWND hwnd);
// The viewport extent of fit mode after the isotropic mode settled on
// `settled`: the label fills the available area as far as its aspect allows.
SIZE FitViewportExtent(SIZE settled, int availW, int availH);
// The client area the layout works with: (0, 0, 800, 600) while minimised.
constexpr int kIconicClientWidth = 800;
constexpr int kIconicClientHeight = 600;
RECT LayoutClientRect(const RECT& client, bool minimised);

// ---- What the view asks of the bound driver.
class ViewDriver {
public:
    virtual ~ViewDriver() = default;
    virtual int Query(tg::PtrWord value, int code) = 0;
    virtual std::uint32_t Capabilities() = 0;
    virtual int PrintMaxWidth() = 0;
    virtual int PrintMaxHeight() = 0;
    virtual void PrinterToActual(RECT* out, const RECT* in) = 0;
    virtual void PrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) = 0;
    virtual HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) = 0;
    // The field's print side handed to the driver before it is painted.
    virtual void SetFieldPrintSide(const tg::FieldRecord& record) = 0;
    int QueryInt(int value, int code) { return Query(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(value)), code); }
};
void SetViewDriver(ViewDriver* driver);  // null: none installed; not owned
ViewDriver& Driver();

// ---- The painters of the barcode, symbol and graphic kinds (and of texts at
// a free angle). The field loop has mapped hdc in label units, announced
// the field, chosen its colour table and current colour index; the default
// draws the field's frame in the current colour (light grey when its
// printing is disabled and no preprinted field is being drawn).
class FieldArtPainter {
public:
    virtual ~FieldArtPainter() = default;
    virtual void PaintField(HDC hdc, tg::FieldRecord& record, int index, bool preprinted);
    // A field's bitmap copied mirrored left to right onto rect (label units)
    // and deleted; when transparent, its pixels of the background colour let
    // what lies beneath show. The default copies it opaque.
    virtual void BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                                         COLORREF background);
};
void SetFieldArtPainter(FieldArtPainter* painter);  // null: none installed; not owned
FieldArtPainter& ArtPainter();

// ---- The painter of a text at a free angle (the field loop has chosen its
// colour table and colour index). The default leaves it to the field art
// painter.
class FreeAngleTextPainter {
public:
    virtual ~FreeAngleTextPainter() = default;
    virtual void DrawFreeAngleText(HDC hdc, tg::FieldRecord& record, int index, int degrees);
};
void SetFreeAngleTextPainter(FreeAngleTextPainter* painter);  // null: none installed; not owned
FreeAngleTextPainter& FreeAngleTexts();

// ---- Colours of the bound driver's table.
void SetCurrentColorIndex(int index);
int CurrentColorIndex();
COLORREF GetColorRgb(int index);
COLORREF GetCurrentColorRgb();
constexpr COLORREF kDisabledGrey = RGB(192, 192, 192);
constexpr COLORREF kPaperYellow = RGB(255, 255, 128);
constexpr COLORREF kTwoSidedLine = RGB(255, 0, 0);

// ---- Edit-mode painting.
struct PaintState {
    bool renderToBitmap = false;  // no paper, no outline
    int singleField = -1;
    bool skipSingle = false;      // skip the field of singleField
    bool onlySingle = false;      // draw only that field
    bool preprinted = false;      // the field being drawn is preprinted
    bool autoUnderline = false;
    RECT textRect{};
    bool painting = false;
};
PaintState& Paint();
bool IsCurrentFieldPreprinted();
void SetCurrentFieldPreprinted(bool on);
void PaintLabelView(HWND hwnd, HDC hdc, const RECT& clip);
int DrawFieldsClipped(HDC hdc, RECT clip);
void SaveLabelDeviceRect(HDC hdc, RECT* out);
void PaintLabelPaper(HDC hdc);
// True when it mapped the context for the label (a label is open).
bool PaintLabelOutline(HDC hdc, int flag);
void NormaliseFieldRect(int index);
void SelectTextColorTable(int fontNumber);
void SelectShapeColorTable(int colourByte);
void InvalidateLabelArea();
// A field that moved from `before` to its stored rectangle `after` (label
// units) repainted without flicker: with no marks and no field borders, the
// old area painted at once without the field, then the field alone drawn
// at its new place over what is there; the marks come back with the next
// show of the selection.
void RepaintMovedField(int index, const RECT& before, const RECT& after);
// Preprinted bit and colour index of a record, by kind; false for a kind
// without a preprinted bit (drawn in the second pass).
bool FieldPreprintedBit(const tg::FieldRecord& record, bool* preprinted);
int FieldColourIndex(const tg::FieldRecord& record);

// ---- Text fields.
constexpr std::uint16_t kAlignLeft = 1561;
constexpr std::uint16_t kAlignCentre = 1562;
constexpr std::uint16_t kAlignRight = 1563;
void PaintTextField(HDC hdc, tg::FieldRecord& record, const RECT& rect, const char* text);
void DrawTextRuns(HDC hdc, tg::FieldRecord& record, const RECT& rect, const char* text);
HFONT CreateTextFieldFont(HDC hdc, const char* text, const tg::FieldRecord& record, int fontNumber, int widthWord,
                          int heightWord, int styleWord, int rotation, int heightIndex);
void TextStartCorner(int lines, int fontNumber, int rotation, const RECT& rect, LONG* x, LONG* y);
void AlignOffset(int alignment, int rotation, int l, int t, int r, int b, POINT* point, int w);
// The working rectangle of a text of measured length `along` placed by its
// alignment in the record's rectangle (steps of the text painter).
RECT AlignTextRect(const RECT& rect, int alignment, int rotation, int along);
void SetTextFieldColours(HDC hdc, int kind, const tg::FieldRecord& record);
void ApplyFieldColours(HDC hdc, int flags, int disable, COLORREF colour);
void SetFieldColours(HDC hdc, int flags, int disable);
void SetFieldTextColour(HDC hdc, COLORREF colour, int disable);
// The installed painter's mirrored copy of a field bitmap (deleted).
void BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                             COLORREF background);

// A styled piece of a single-line text.
struct StyledRun {
    std::string text;
    std::uint16_t style;
};
// The runs of a text: cut at inline style bytes and, with the automatic
// underline, around sequences of the digits 6 and 9.
std::vector<StyledRun> SplitStyledRuns(const std::string& text, std::uint16_t style, bool autoUnderline);

// ---- Screen text renderer.
struct TextRenderCache {
    bool valid = false;
    LONG height = 0, width = 0;
    int extra = 0;
};
TextRenderCache& RenderCache();
// Text runs handed to GDI, and runs left out because none of their ink could
// land inside the device context's clip region.
struct TextRunCounts {
    int drawn = 0;
    int offView = 0;
};
TextRunCounts& TextRuns();
void PaintTextLines(HDC hdc, int x, int y, const char* text, int length, int step, int rotation, int flags,
                    tg::FieldRecord& record, int maxWidth, const LOGFONTA& font);
// Per-byte advances: widths of the characters (0 for lead bytes), the spare
// pixels spread between the characters.
std::vector<int> CharAdvances(const std::vector<int>& widths, const std::vector<bool>& leadByte, int spare);
// The height of a proportional font still `-spare` pixels too wide for a
// text of width tw; unchanged while the overflow is 10 % or less.
LONG OverflowFontHeight(LONG height, int spare, int tw);

// ---- Multi-line texts.
constexpr std::size_t kLineBuffer = 284;  // a line and its end mark
void PaintMultiTextField(HDC hdc, tg::FieldRecord& record, const RECT& rect);
void DrawMultiTextField(HDC hdc, tg::FieldRecord& record, const RECT& rect);
void DrawMultiTextLines(HDC hdc, tg::FieldRecord& record, const RECT& rect);
// Lines of a text: 1 + the CRs followed by a character other than LF; the
// second value tells that the text ends with a CR.
int CountCrLines(const char* text, bool* endsWithCr = nullptr);
// Offset across the lines of line k of `lines` in a box `across` high:
// evenly spread, or `spacing` apart when the spacing byte is not 0.
int LineOffset(int k, int lines, int across, int spacing);
// A line of text cut to the line buffer at a character boundary.
std::string BoundedLine(const char* text, std::size_t length, bool doubleByte, int countryCode);

// ---- Font table and face names.
constexpr std::size_t kFontTableRoom = 2010;
constexpr std::size_t kFontTableStop = 2000;
constexpr std::size_t kFontEntryBytes = 80;
constexpr std::size_t kStoredFaceChars = 12;
struct CharsetRow {
    std::uint32_t codePageBit;
    const char* name;
    int charset;
};
const std::vector<CharsetRow>& CharsetTable();
void LoadFontTable();
void FreeFontTable();
bool FontTableLoaded();
const std::vector<std::string>& FontTableEntries();
// A table made of given faces (tests); each face with its code-page bits.
void SetFontTableForTest(const std::vector<std::string>& entries);
// Appends the entries of one face; stops at the table's room.
void AddFaceEntries(std::vector<std::string>& table, const std::string& face, std::uint32_t codePageBits);
std::uint8_t FontNameHash(const char* name);
int FontNameEqual(const char* a, const char* b);
std::string MapFontFace(const char* storedName, std::uint8_t storedHash);
void StripCharsetPrefix(char* name);
int CharsetOfFace(const char* name);
std::string FaceDisplayName(const std::string& entry);
void StripBracketSuffix(char* name);
std::string ExtractBracketText(const std::string& text);
std::string CharsetName(int charset);
int CharsetByName(const std::string& name);
int DefaultCharsetFromCountry(int country);
int DefaultCharsetFromLocale();
// The full entry name of a text field's Windows font override; empty when
// it has none.
std::string GetFieldFontName(const tg::FieldRecord& record);
// The TTFONT dialog; face in/out (an entry name). 1 OK, 0 Cancel.
int TrueTypeFontDialog(HWND owner, std::string& face);

// ---- Windows fonts and measuring.
HFONT CreateFieldFont(const char* face, int widthWord, int heightWord, int styleWord, int rotation, int spacing,
                      int flag);
HFONT CreatePlainFont(const char* face, int height);
// Set while a multi-line text of proportional width is drawn: width 0.
void SetNaturalWidthFonts(bool on);
int PrinterResolutionForText();
struct ResolutionWords {
    int width, height, spacing;
};
// The size words of a text scaled from label units to the resolution r.
ResolutionWords ScaleWordsToResolution(int widthWord, int heightWord, int spacingWord, int r);
SIZE MeasureWindowsFontText(HDC hdc, const char* face, int widthWord, int heightWord, int styleWord, const char* text,
                            int spacingWord, int rotation);
SIZE MeasureTextLines(HDC hdc, const char* text, int spacingWord, int heightWord);
std::uint32_t MeasureTextLine(HDC hdc, int extra, int unused, const char* text, int length);

// Windows fonts measured as the view draws them, and its label mapping,
// installed into the value engine for the scope's lifetime (a LabelView
// holds one).
class ViewTextMeasureScope {
public:
    ViewTextMeasureScope();
    ~ViewTextMeasureScope();

private:
    std::unique_ptr<tg::TextMeasure> measure_;
};

// ---- Pictures of the label and of one field.
RECT FitRectToAspect(const RECT& size, const RECT& aspect);
HBITMAP RenderLabelToBitmap(HWND hwnd, HDC hdc, const RECT& aspect, int renderFlag);
HBITMAP RenderFieldToBitmap(int index, const RECT& rect, COLORREF background);
void CopyLabelPictureToClipboard(HWND hwnd, HDC hdc, const RECT& aspect, int frameFlag);

}  // namespace tgview
