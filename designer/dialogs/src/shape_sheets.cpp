#include "tg_shape_sheets.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tg_bytes.h"
#include "dialog_common.h"
#include "tg_colour_choice.h"
#include "tg_dialog_services.h"
#include "tg_driver_contract.h"
#include "tg_field_options_page.h"
#include "tg_model.h"
#include "tg_shape_sheet_res.h"
#include "tg_text_dialogs.h"

namespace tg {
namespace {

constexpr int kNameLimit = 14;
constexpr std::size_t kStoredName = 12;
constexpr int kMessagePlain = 0;  // "%%": the argument alone
constexpr int kCaptionChars = 100, kTitleChars = 80;
// New fields: a quarter of the label's shorter side, at most 20 mm, with a
// tenth of that as line width, at most 1 mm.
constexpr int kNewSideDivisor = 4, kNewSideMax = 200, kNewLineDivisor = 10, kNewLineMax = 10;
constexpr int kMinPatterns = 2;
constexpr int kInchStepNumerator = 254, kInchStepDenominator = 100;  // 0.01 inch in label units

const char kLineWidthRefused[] = "The line width must be a length greater than 0.";
const char kSizeRefused[] = "The width and the height must be lengths greater than 0.";
const char kPatternRefused[] = "The fill pattern must be a number.";

// One sheet's page: its template, texts and controls (0: none).
struct ShapePage {
    int kind;
    const char* templateName;
    int captionText, titleText;
    int width, widthSpin;    // the length of a line
    int height, heightSpin;  // none on a line
    int line, lineSpin;
    int pattern, patternSpin, patternLabel, group;
    int colour, colourLabel;
};
constexpr ShapePage kPages[] = {
    {kKindLine, "PP_LINE", 20000, 20002, IDC_LINE_LENGTH, IDC_LINE_LENGTH_SPIN, 0, 0, IDC_LINE_WIDTH,
     IDC_LINE_WIDTH_SPIN, IDC_LINE_PATTERN, IDC_LINE_PATTERN_SPIN, IDC_LINE_PATTERN_LABEL, IDC_LINE_GROUP,
     IDC_LINE_COLOUR, IDC_LINE_COLOUR_LABEL},
    {kKindRectangle, "PP_RECTANGLE", 20001, 20004, IDC_RECT_WIDTH, IDC_RECT_WIDTH_SPIN, IDC_RECT_HEIGHT,
     IDC_RECT_HEIGHT_SPIN, IDC_RECT_LINE, IDC_RECT_LINE_SPIN, IDC_RECT_PATTERN, IDC_RECT_PATTERN_SPIN,
     IDC_RECT_PATTERN_LABEL, 0, IDC_RECT_COLOUR, IDC_RECT_COLOUR_LABEL},
    {kKindCircle, "PP_CIRCLE", 20050, 20051, IDC_CIRCLE_WIDTH, IDC_CIRCLE_WIDTH_SPIN, IDC_CIRCLE_HEIGHT,
     IDC_CIRCLE_HEIGHT_SPIN, IDC_CIRCLE_LINE, IDC_CIRCLE_LINE_SPIN, IDC_CIRCLE_PATTERN, IDC_CIRCLE_PATTERN_SPIN,
     IDC_CIRCLE_PATTERN_LABEL, 0, IDC_CIRCLE_COLOUR, IDC_CIRCLE_COLOUR_LABEL},
};

const ShapePage* PageOf(int kind) {
    for (const ShapePage& p : kPages)
        if (p.kind == kind) return &p;
    return nullptr;
}

// The sheet that runs: the kind data it edits and the field's extent.
struct ShapeSheet {
    const ShapePage* page = nullptr;
    int index = -1;
    KindData kd{};
    int rotation = 0;
    int width = 0, height = 0;  // a line: length and line width
    int patterns = 0;
    bool accepted = false;
};
ShapeSheet g_sheet;

PrintServices& Driver() { return DialogPrintServices(); }
TextDialogShell& Shell() { return TextDialogShellServices(); }

std::uint16_t Word(std::size_t at) { return GetU16LE(g_sheet.kd.raw + at); }
void SetWord(std::size_t at, int v) { PutU16LE(g_sheet.kd.raw + at, static_cast<std::uint16_t>(v)); }
std::uint8_t& StateByte() {
    return g_sheet.kd.raw[g_sheet.page->kind == kKindCircle ? kCircleStateAt : kShapeStateAt];
}
bool Quarter(int rotation) { return rotation >= 0 && (rotation & 1); }

std::vector<COLORREF> ColoursOf(int kind) { return DriverColourTable(DriverKindCapability(kind)); }

void Show(HWND page, int id, bool on) {
    if (id) ShowWindow(GetDlgItem(page, id), on ? SW_SHOW : SW_HIDE);
}
void SetLength(HWND page, int id, int labelUnits) { SetDlgItemTextA(page, id, Shell().FormatLength(labelUnits).c_str()); }

// A length typed on the page in label units; false when it does not parse.
bool ReadLength(HWND page, int id, int* labelUnits) {
    char text[64] = {};
    GetDlgItemTextA(page, id, text, sizeof text);
    return text[0] && Shell().ParseLength(text, labelUnits);
}

bool ReadNumber(HWND page, int id, int* value) {
    BOOL ok = FALSE;
    *value = static_cast<int>(GetDlgItemInt(page, id, &ok, FALSE));
    return ok != FALSE;
}

// Refuses the page's input: the message, the field focused, the sheet open.
INT_PTR Refuse(HWND page, int id, const char* message) {
    DialogShellServices().ShowMessage(page, kMessagePlain, 0, message);
    SetFocus(GetDlgItem(page, id));
    SendDlgItemMessageA(page, id, EM_SETSEL, 0, -1);
    SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    return TRUE;
}

void ShowColourControls(HWND page) {
    const ShapeSheet& s = g_sheet;
    const bool colours = ColoursOf(s.page->kind).size() >= static_cast<std::size_t>(kMinPatterns);
    Show(page, s.page->colour, colours);
    Show(page, s.page->colourLabel, colours);
    if (s.page->kind != kKindCircle) return;
    const bool fill = colours && (s.kd.raw[kCircleFlagsAt] & kCircleFilledFlag);
    Show(page, IDC_CIRCLE_FILL_COLOUR, fill);
    Show(page, IDC_CIRCLE_FILL_LABEL, fill);
}

void InitPage(HWND page) {
    ShapeSheet& s = g_sheet;
    const ShapePage& p = *s.page;
    SendDlgItemMessageA(page, IDC_SHAPE_NAME, EM_LIMITTEXT, kNameLimit, 0);
    const std::string unit = Shell().UnitName();
    for (int id : {IDC_SHAPE_UNIT1, IDC_SHAPE_UNIT2, IDC_SHAPE_UNIT3}) SetDlgItemTextA(page, id, unit.c_str());
    if (s.index >= 0) {
        char name[kNameLimit + 1] = {};
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(kStoredName), s.kd.common.name);
        SetDlgItemTextA(page, IDC_SHAPE_NAME, name);
    }
    if (p.kind == kKindLine) {
        const bool invert = (static_cast<unsigned>(Driver().DrvQueryInt(0, DQ_CAPABILITIES2)) & DC2_NATIVE_LINES) != 0;
        Show(page, IDC_LINE_INVERT, invert);
        if (invert) CheckDlgButton(page, IDC_LINE_INVERT, s.kd.raw[kShapeInvertAt] ? BST_CHECKED : BST_UNCHECKED);
    }
    if (p.kind == kKindCircle)
        CheckDlgButton(page, IDC_CIRCLE_FILLED, (s.kd.raw[kCircleFlagsAt] & kCircleFilledFlag) ? BST_CHECKED : BST_UNCHECKED);
    int line = Word(kShapeLineWidthAt);
    const int widest = p.kind == kKindLine ? 0 : GetDriverMaxLineWidth();
    if (widest) line = std::min(line, widest);
    SetLength(page, p.line, line);
    SetLength(page, p.width, s.width);
    if (p.height) SetLength(page, p.height, s.height);
    const bool patterns = s.patterns >= kMinPatterns;
    for (int id : {p.pattern, p.patternSpin, p.patternLabel, p.group}) Show(page, id, patterns);
    SetDlgItemInt(page, p.pattern, patterns ? Word(kShapePatternAt) : 0, FALSE);
    for (int spin : {p.widthSpin, p.heightSpin, p.lineSpin, p.patternSpin})
        if (spin) CentreSpin(page, spin);
    AcceptAtOnceOrCentre(page);
}

// The step of a spin arrow: one displayed unit.
void SpinLength(HWND page, int edit, int delta) {
    int value = 0;
    if (!ReadLength(page, edit, &value)) return;
    const bool inches = Shell().UnitName() != "mm";
    const int step = inches ? MulDiv(delta, kInchStepNumerator, kInchStepDenominator) : delta;
    if (value + step >= 0) SetLength(page, edit, value + step);
}

void SpinPattern(HWND page, int edit, int delta) {
    int value = 0;
    if (!ReadNumber(page, edit, &value)) value = 0;
    const int last = std::max(0, g_sheet.patterns - 1);
    SetDlgItemInt(page, edit, static_cast<UINT>(std::clamp(value + delta, 0, last)), FALSE);
}

INT_PTR OnSpin(HWND page, const NMUPDOWN& n) {
    const ShapePage& p = *g_sheet.page;
    const int id = static_cast<int>(n.hdr.idFrom);
    if (id == p.patternSpin) SpinPattern(page, p.pattern, n.iDelta);
    else if (id == p.widthSpin) SpinLength(page, p.width, n.iDelta);
    else if (id == p.heightSpin && p.height) SpinLength(page, p.height, n.iDelta);
    else if (id == p.lineSpin) SpinLength(page, p.line, n.iDelta);
    else return FALSE;
    SetWindowLongPtrA(page, DWLP_MSGRESULT, TRUE);  // the edit holds the value, not the spin
    return TRUE;
}

// The page's values into the working copy; a value that does not read
// refuses the page instead of leaving a half-read field.
INT_PTR ApplyPage(HWND page) {
    ShapeSheet& s = g_sheet;
    const ShapePage& p = *s.page;
    Driver().DrvQueryInt(s.kd.raw[p.kind == kKindCircle ? kCirclePenColourAt : kShapeColourAt], DQ_SET_COLOR);
    int line = 0;
    if (!ReadLength(page, p.line, &line) || line <= 0) return Refuse(page, p.line, kLineWidthRefused);
    int width = 0, height = line;
    if (!ReadLength(page, p.width, &width) || width <= 0) return Refuse(page, p.width, kSizeRefused);
    if (p.height && (!ReadLength(page, p.height, &height) || height <= 0)) return Refuse(page, p.height, kSizeRefused);
    int pattern = 0;
    const bool patterns = s.patterns >= kMinPatterns;
    if (patterns && !ReadNumber(page, p.pattern, &pattern)) return Refuse(page, p.pattern, kPatternRefused);
    if (p.kind != kKindLine) {
        line = std::min({line, width, height});
        if (const int widest = GetDriverMaxLineWidth()) line = std::min(line, widest);
    }
    if (p.kind == kKindLine) {
        s.kd.raw[kShapeInvertAt] = IsDlgButtonChecked(page, IDC_LINE_INVERT) == BST_CHECKED ? 1 : 0;
        height = line;
    } else if (p.kind == kKindCircle) {
        s.kd.raw[kCircleFlagsAt] = IsDlgButtonChecked(page, IDC_CIRCLE_FILLED) == BST_CHECKED ? kCircleFilledFlag : 0;
    } else {
        s.kd.raw[kCircleFlagsAt] = 0;
    }
    char name[kNameLimit + 1] = {};
    GetDlgItemTextA(page, IDC_SHAPE_NAME, name, sizeof name);
    std::fill(std::begin(s.kd.common.name), std::end(s.kd.common.name), '\0');
    std::copy_n(name, std::min(std::char_traits<char>::length(name), kStoredName), s.kd.common.name);
    if (pattern >= s.patterns) pattern = s.patterns > 0 ? s.patterns - 1 : 0;
    SetWord(kShapePatternAt, pattern);
    SetWord(kShapeLineWidthAt, line);
    s.width = width;
    s.height = height;
    s.accepted = true;
    return FALSE;
}

void ChooseColour(HWND page, int button) {
    ShapeSheet& s = g_sheet;
    std::uint8_t& index = s.page->kind != kKindCircle ? s.kd.raw[kShapeColourAt]
                          : button == IDC_CIRCLE_FILL_COLOUR ? s.kd.raw[kCircleFillColourAt]
                                                             : s.kd.raw[kCirclePenColourAt];
    const int chosen = Shell().ChooseColour(page, ColoursOf(s.page->kind), index);
    if (chosen < 0) return;
    index = static_cast<std::uint8_t>(chosen);
    InvalidateRect(GetDlgItem(page, button), nullptr, TRUE);
}

INT_PTR CALLBACK ShapePageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
    ShapeSheet& s = g_sheet;
    switch (msg) {
    case WM_INITDIALOG:
        InitPage(page);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wp);
        if (HIWORD(wp) != BN_CLICKED) return FALSE;
        if (id == IDC_CIRCLE_FILLED && s.page->kind == kKindCircle) {
            s.kd.raw[kCircleFlagsAt] ^= kCircleFilledFlag;
            ShowColourControls(page);
        } else if (id == s.page->colour || id == IDC_CIRCLE_FILL_COLOUR) {
            ChooseColour(page, id);
        }
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        const int id = static_cast<int>(item->CtlID);
        const std::size_t at = s.page->kind != kKindCircle ? kShapeColourAt
                               : id == IDC_CIRCLE_FILL_COLOUR ? kCircleFillColourAt
                                                              : kCirclePenColourAt;
        DrawColorIndexButton(page, *item, id, ColoursOf(s.page->kind), s.kd.raw[at]);
        return TRUE;
    }
    case WM_NOTIFY:
        return FieldPageNotify(
            lp, [page](const NMUPDOWN& n) { return OnSpin(page, n); }, [page] { ShowColourControls(page); },
            [page] { return ApplyPage(page); });
    default:
        return FALSE;
    }
}

std::string LangText(int number, const char* fallback, std::size_t limit) {
    std::string text = DialogShellServices().Text(number);
    if (text.empty()) text = fallback;
    if (text.size() > limit) text.resize(limit);
    return text;
}

// The sheet's starting state from field index or, for a new field, from
// the label's size.
bool LoadSheet(int kind, int index) {
    ShapeSheet& s = g_sheet;
    s = ShapeSheet{};
    s.page = PageOf(kind);
    s.index = index;
    s.patterns = Driver().DrvQueryInt(0, DQ_FILL_PATTERN_COUNT) & 0xFF;
    FieldOptionsState& o = FieldOptions();
    o = FieldOptionsState{};
    if (index >= 0) {
        const std::vector<FieldRecord> table = TableCopy();
        if (index >= static_cast<int>(table.size()) || !table[static_cast<std::size_t>(index)].inUse) return false;
        const FieldRecord& r = table[static_cast<std::size_t>(index)];
        if (r.kind != kind) return false;
        s.kd = r.kd;
        s.rotation = r.rotation;
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (kind == kKindLine) {
            s.width = Quarter(r.rotation) ? h : w;
            s.height = Quarter(r.rotation) ? w : h;
        } else {
            s.width = w;
            s.height = h;
        }
        o.noPrint = r.noPrint != 0;
        o.preprinted = (StateByte() & kShapeStatePreprinted) != 0;
        o.locked = (StateByte() & kShapeStateLocked) != 0;
        return true;
    }
    // Pattern and colours stay as the last sheet left them.
    s.kd = WorkingBlock(kind);
    const LabelSettings& label = Model().settings;
    const NewShapeSize size = NewShapeFieldSize(kind, label.width, label.height);
    s.width = size.width;
    s.height = size.height;
    SetWord(kShapeLineWidthAt, size.lineWidth);
    s.kd.raw[kCircleFlagsAt] = 0;
    if (kind != kKindCircle) StateByte() = 0;
    return true;
}

// The accepted sheet into the field table, as one undo step.
void StoreSheet() {
    ShapeSheet& s = g_sheet;
    const FieldOptionsState& o = FieldOptions();
    std::uint8_t& state = StateByte();
    state = static_cast<std::uint8_t>((state & ~(kShapeStatePreprinted | kShapeStateLocked)) |
                                      (o.preprinted ? kShapeStatePreprinted : 0) | (o.locked ? kShapeStateLocked : 0));
    const int kind = s.page->kind;
    WorkingBlock(kind) = s.kd;
    const std::uint8_t noPrint = o.noPrint ? 1 : 0;
    ModelState& m = Model();
    if (s.index >= 0) {
        // A turned box or circle shows its extents as they lie; the model
        // turns what it is given.
        const bool swap = kind != kKindLine && Quarter(s.rotation);
        FieldTableLock(m.table);
        if (FieldRecord* t = FieldTableAddress()) t[s.index].noPrint = noPrint;
        ApplyWorkingAttributes(s.index, swap ? s.height : s.width, swap ? s.width : s.height);
        FieldTableUnlock(m.table);
    } else {
        const POINT at = Shell().NewFieldPosition();
        AddField(at.x, at.y, at.x + s.width, at.y + s.height, &s.kd, static_cast<std::uint16_t>(kind), 0, 0, noPrint,
                 1);
    }
    if (o.locked) Shell().ClearSelection();
    Shell().LabelChanged();
}

}  // namespace

NewShapeSize NewShapeFieldSize(int kind, int labelWidth, int labelLength) {
    int side = std::min({labelWidth / kNewSideDivisor, labelLength / kNewSideDivisor, kNewSideMax});
    // A label without a size yet gets the largest new field rather than none.
    if (side <= 0) side = kNewSideMax;
    NewShapeSize size;
    size.lineWidth = std::min(kNewLineMax, side / kNewLineDivisor);
    size.width = side;
    size.height = kind == kKindLine ? size.lineWidth : side;
    return size;
}

int GetDriverMaxLineWidth() {
    const int dots = Driver().DrvQueryInt(0, DQ_MAX_LINE_WIDTH);
    if (dots <= 0) return 0;
    const RECT in{dots, dots, dots, dots};
    RECT out = in;
    Driver().DrvPrinterToActual(&out, &in);
    return out.left;
}

int ShapeFieldProperties(HWND owner, int kind, int index) {
    if (!PageOf(kind)) return -1;
    if (!LoadSheet(kind, index)) return 0;
    ShapeSheet& s = g_sheet;
    const HINSTANCE instance = Shell().Instance();
    const std::string caption = LangText(s.page->captionText, "", kCaptionChars);
    const std::string title = LangText(s.page->titleText, s.page->templateName + 3, kTitleChars);
    PROPSHEETPAGEA pages[2] = {};
    pages[0].dwSize = sizeof pages[0];
    pages[0].dwFlags = PSP_USETITLE;
    pages[0].hInstance = instance;
    pages[0].pszTemplate = s.page->templateName;
    pages[0].pfnDlgProc = ShapePageProc;
    pages[0].pszTitle = title.c_str();
    pages[1] = FieldOptionsPage(instance);
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_PROPTITLE;
    header.hwndParent = owner;
    header.hInstance = instance;
    header.pszCaption = caption.c_str();
    header.nPages = 2;
    header.ppsp = pages;
    const INT_PTR result = PropertySheetA(&header);
    if (result <= 0 || !s.accepted) return 0;
    StoreSheet();
    return 1;
}

int LineFieldProperties(HWND owner, int index) { return ShapeFieldProperties(owner, kKindLine, index); }
int RectangleFieldProperties(HWND owner, int index) { return ShapeFieldProperties(owner, kKindRectangle, index); }
int CircleFieldProperties(HWND owner, int index) { return ShapeFieldProperties(owner, kKindCircle, index); }

}  // namespace tg
