// Field access by name for remote commands: a text field's font, size,
// style and place, the measuring of a text, moving a field, printing or not
// printing it, its database source name, and a value shown for one redraw.
// Every change happens between one FieldTableLock and FieldTableUnlock.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "args.h"
#include "field_text.h"
#include "tg_command_interp.h"
#include "tg_model.h"

namespace tgcmd {

namespace {

constexpr std::uint16_t kAlignLeft = 1561;
constexpr std::uint16_t kAbsoluteSize = 0x4000;
constexpr std::uint16_t kStylePlain = 0x1000;
constexpr std::uint16_t kStyleBold = 0x0002;
constexpr std::uint16_t kStyleItalic = 0x0004;
constexpr std::uint16_t kStyleUnderline = 0x0008;
constexpr std::uint8_t kFlagOpaque = 0x01;
constexpr std::uint8_t kFlagMultiFit = 0x02;
constexpr std::uint8_t kFlagFixedSize = 0x04;
constexpr std::uint8_t kFlagPoints = 0x08;
constexpr std::uint8_t kFlagCentredLines = 0x20;
constexpr std::uint8_t kFlagPatched = 0x10;   // a field shown with a value for one redraw
constexpr int kDefaultHeight = 50;            // 5 mm, for a field that leaves its printer font
constexpr int kExtentPercent = 135;           // line extent of a text height
constexpr std::size_t kFaceNameMax = LF_FACESIZE - 1;
constexpr const char* kDbFakeName = "__DBFAKE__";

bool IsTextKind(int kind) {
    return kind == tg::kKindText || kind == tg::kKindCounterText || kind == tg::kKindMultiText;
}

bool HasDataBlock(int kind) {
    switch (kind) {
    case tg::kKindMultiText:
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode:
    case tg::kKindMaxiCode:
    case tg::kKindMagstripe:
    case tg::kKindRfid: return true;
    default: return false;
    }
}

// The field's current text: the value of a single-line text, the long text
// of a multi-line one.
std::string FieldText(const tg::FieldRecord& rec) {
    return rec.kind == tg::kKindMultiText ? BlockText(rec.longData) : ValueText(rec);
}

// Sets the side that the text's height spans by the rotation.
void ApplyExtent(RECT& r, int height, int rotation) {
    int extent = MulDiv(height, kExtentPercent, 100);
    switch (rotation) {
    case 1: r.left = r.right - extent; break;
    case 2: r.top = r.bottom - extent; break;
    case 3: r.right = r.left + extent; break;
    default: r.bottom = r.top + extent; break;
    }
}

bool Given(int v) { return v != -1; }

// The kind-data edits of one text field; T is the single-line or the
// multi-line layout, which hold the same items in their own places.
template <class T>
struct TextEdit {
    T& k;
    bool multi;

    void Alignment(int alignment) {
        if (alignment < 0 || alignment > 2) return;
        k.alignment = static_cast<std::uint16_t>(kAlignLeft + alignment);
        if (multi) {
            if (alignment == 1)
                k.flags |= kFlagCentredLines;
            else
                k.flags &= static_cast<std::uint8_t>(~kFlagCentredLines);
        }
    }
    void Opaque(int opaque) {
        if (!Given(opaque)) return;
        if (opaque)
            k.flags |= kFlagOpaque;
        else
            k.flags &= static_cast<std::uint8_t>(~kFlagOpaque);
    }
    // A Windows font by name; height and width as given (-1: not given).
    void Font(int height, int width) {
        if (k.fontNumber != 0) {
            k.fontNumber = 0;
            if (!Given(width)) width = 0;
            if (!Given(height)) height = kDefaultHeight;
        }
        bool sized = false;
        if (Given(height)) {
            k.heightSize = static_cast<std::uint16_t>((height & 0x3FFF) | kAbsoluteSize);
            sized = true;
        }
        if (Given(width)) {
            k.widthSize = static_cast<std::uint16_t>((width & 0x3FFF) | kAbsoluteSize);
            sized = true;
        }
        if (sized) k.flags &= static_cast<std::uint8_t>(~kFlagPoints);
    }
    void Fit(int fit, bool windowsFont) {
        k.flags &= static_cast<std::uint8_t>(~kFlagFixedSize);
        if (!windowsFont || !Given(fit)) return;
        if (!multi) {
            if (fit) k.flags |= kFlagFixedSize;
        } else if (fit) {
            k.flags = static_cast<std::uint8_t>((k.flags | kFlagFixedSize) & ~kFlagMultiFit);
        } else {
            k.flags |= kFlagMultiFit;
        }
    }
    void Style(bool bold, bool italic, bool underline) {
        std::uint16_t s = static_cast<std::uint16_t>(k.style & ~(kStyleBold | kStyleItalic | kStyleUnderline));
        if (bold) s |= kStyleBold;
        if (italic) s |= kStyleItalic;
        if (underline) s |= kStyleUnderline;
        k.style = s;
    }
    bool FollowsContent() const { return k.alignment == kAlignLeft && !(k.flags & kFlagFixedSize); }
    TextMeasure Measure(CommandLabel& label) const {
        TextMeasure m;
        m.font = k.fontNumber;
        std::uint16_t w = k.widthSize, h = k.heightSize;
        label.FitDriverFontSizes(m.font, w, h);
        m.widthWord = w;
        m.heightWord = h;
        m.styleWord = k.style;
        m.heightIndex = k.driverSizeCode;
        return m;
    }
};

template <class T>
void EditText(T& k, bool multi, const TextFieldFormat& f, int width, int height, bool fontGiven,
              bool windowsFontBefore, CommandLabel& label, TextMeasure& measure) {
    TextEdit<T> e{k, multi};
    e.Alignment(f.alignment);
    e.Opaque(f.opaque);
    if (fontGiven) e.Font(height, width);
    e.Fit(f.fit, k.fontNumber == 0 || windowsFontBefore || fontGiven);
    e.Style(f.bold, f.italic, f.underline);
    measure = e.Measure(label);
}

}  // namespace

void RotateRectQuarterTurns(RECT& r, int width, int height, int turns) {
    turns = ((turns % 4) + 4) % 4;
    for (int i = 0; i < turns; ++i) {
        RECT t{height - r.bottom, r.left, height - r.top, r.right};
        r = t;
        std::swap(width, height);
    }
}

int FindFieldByReference(const std::string& field) {
    if (!field.empty() && field[0] == '#') {
        int index = 0;
        if (!ParseNumber(field.substr(1), index)) return -1;
        std::vector<tg::FieldRecord> fields = tg::Model().table ? tg::TableCopy() : std::vector<tg::FieldRecord>();
        if (index < 0 || index >= static_cast<int>(fields.size()) || !fields[index].inUse) return -1;
        return index;
    }
    return tg::FindFieldByName(field.c_str());
}

int ParseTextFieldCommand(const CommandHost& host, const char* text) {
    Args args(text);
    TextFieldFormat f;
    f.name = args.Word();
    f.rotation = args.NumberOr(-1);
    f.font = args.Word();
    if (f.font == "-1") f.font.clear();
    f.height = args.NumberOr(-1);
    f.width = args.NumberOr(-1);
    int style = args.NumberOr(0);
    if (style < 0) style = 0;
    f.bold = style & 1;
    f.italic = style & 2;
    f.underline = style & 4;
    f.fit = args.NumberOr(-1);
    f.alignment = args.NumberOr(-1);
    f.opaque = args.NumberOr(-1);
    for (int& side : f.rect) side = args.NumberOr(-1);
    return DdeSetTextFieldFormat(host, f);
}

int DdeSetTextFieldFormat(const CommandHost& host, const TextFieldFormat& f) {
    CommandShell& shell = *host.shell;
    tg::ModelState& m = tg::Model();
    if (!shell.MainWindowMinimised()) shell.FocusMainWindow();
    int index = tg::FindFieldByName(f.name.c_str());
    if (index < 0) return -1;
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return -1;
    tg::FieldRecord& rec = t[index];
    const int kind = rec.kind;
    if (!IsTextKind(kind)) return tg::FieldTableUnlock(m.table);

    const int labelWidth = m.settings.width, labelLength = m.settings.height;
    if (rec.right > labelWidth) rec.right = labelWidth - 1;
    if (rec.bottom > labelLength) rec.bottom = labelLength - 1;

    tg::KindData& work = tg::WorkingBlock(kind);
    std::memcpy(&work, &rec.kd, tg::KindDataSize(kind));
    const bool multi = kind == tg::kKindMultiText;
    const bool fontGiven = !f.font.empty();
    std::string face = fontGiven ? f.font.substr(0, kFaceSlot) : host.label->FieldFontName(index);
    const int viewRotation = shell.ViewRotation() & 3;
    const bool turned = viewRotation == 1 || viewRotation == 3;
    int width = f.width;
    if (multi && f.fit == 0) width = 0;

    if (f.rotation >= 0 && f.rotation <= 3)
        rec.rotation = static_cast<std::int16_t>((f.rotation + viewRotation) % 4);

    // The sides given are those the view shows.
    RECT r{rec.left, rec.top, rec.right, rec.bottom};
    RotateRectQuarterTurns(r, labelWidth, labelLength, (4 - viewRotation) % 4);
    LONG* sides[4] = {&r.left, &r.top, &r.right, &r.bottom};
    for (int i = 0; i < 4; ++i)
        if (Given(f.rect[i])) *sides[i] = f.rect[i];
    if (Given(f.height)) ApplyExtent(r, f.height, f.rotation);
    RotateRectQuarterTurns(r, turned ? labelLength : labelWidth, turned ? labelWidth : labelLength, viewRotation);
    if (Given(f.fit) && f.fit && Given(f.height))
        ApplyExtent(r, f.height, rec.rotation >= 0 ? rec.rotation & 3 : -1);
    rec.left = r.left, rec.top = r.top, rec.right = r.right, rec.bottom = r.bottom;

    const bool windowsFontBefore = (rec.overrideFlags & 1) != 0;
    if (fontGiven) host.label->SetFieldFontOverride(index, face);
    TextMeasure measure;
    bool follows = false;
    if (multi) {
        EditText(work.multi, true, f, width, f.height, fontGiven, windowsFontBefore, *host.label, measure);
        follows = TextEdit<tg::MultiTextKindData>{work.multi, true}.FollowsContent();
    } else {
        EditText(work.text, false, f, width, f.height, fontGiven, windowsFontBefore, *host.label, measure);
        follows = tg::TextRectFollowsContent(work) != 0;
    }
    measure.kind = kind;
    measure.rotation = rec.rotation >= 0 ? rec.rotation & 3 : 0;
    measure.face = face;
    measure.text = FieldText(rec);
    SIZE size = host.view->MeasureText(measure);

    if (follows)
        tg::ApplyWorkingAttributes(index, size.cx, size.cy);
    else
        std::memcpy(&rec.kd, &work, tg::KindDataSize(kind));
    return tg::FieldTableUnlock(m.table);
}

int DdeMeasureFieldText(const CommandHost& host, const std::string& name, int rotation, const std::string& font,
                        int height, bool bold, bool italic, bool underline) {
    if (!host.shell->LabelOpen() || !tg::Model().table) return 0;
    int index = tg::FindFieldByName(name.c_str());
    if (index < 0) return 0;
    std::vector<tg::FieldRecord> fields = tg::TableCopy();
    if (index >= static_cast<int>(fields.size())) return 0;
    const tg::FieldRecord& rec = fields[index];
    if (!IsTextKind(rec.kind)) return 0;
    const bool multi = rec.kind == tg::kKindMultiText;
    TextMeasure m;
    m.kind = rec.kind;
    m.font = 0;
    m.widthWord = kAbsoluteSize;
    std::uint16_t ownHeight = multi ? rec.kd.multi.heightSize : rec.kd.text.heightSize;
    m.heightWord = height >= 0 ? static_cast<std::uint16_t>((height & 0x3FFF) | kAbsoluteSize) : ownHeight;
    m.styleWord = static_cast<std::uint16_t>(kStylePlain | (bold ? kStyleBold : 0) | (italic ? kStyleItalic : 0) |
                                             (underline ? kStyleUnderline : 0));
    m.heightIndex = multi ? rec.kd.multi.driverSizeCode : rec.kd.text.driverSizeCode;
    m.rotation = rotation >= 0 && rotation <= 3 ? rotation : 0;
    m.face = font.substr(0, kFaceNameMax);
    m.text = FieldText(rec);
    return host.view->MeasureText(m).cx;
}

int ParseTextLengthRequest(const CommandHost& host, const char* text) {
    Args args(text);
    std::string name = args.Word();
    int rotation = args.NumberOr(-1);
    std::string font = args.Word();
    if (font.empty()) return -1;
    int height = args.NumberOr(-1);
    int unused = 0;
    if (!args.Number(unused)) return -1;
    int style = args.NumberOr(-1);
    if (style < 0) style = 0;
    return DdeMeasureFieldText(host, name, rotation, font, height, style & 1, style & 2, style & 4);
}

int DdeMoveField(const CommandHost& host, const std::string& field, int position, int vertical) {
    int index = FindFieldByReference(field);
    if (index < 0) return 0;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return 0;
    tg::FieldRecord& rec = t[index];
    RECT before{rec.left, rec.top, rec.right, rec.bottom};
    if (vertical) {
        int h = rec.bottom - rec.top;
        rec.top = position;
        rec.bottom = position + h;
    } else {
        int w = rec.right - rec.left;
        rec.left = position;
        rec.right = position + w;
    }
    host.view->InvalidateFieldRect(before, false);
    host.view->InvalidateFieldRect(RECT{rec.left, rec.top, rec.right, rec.bottom}, true);
    tg::FieldTableUnlock(m.table);
    return 1;
}

int DdeShowField(const CommandHost& host, const std::string& name, int show) {
    int index = tg::FindFieldByName(name.c_str());
    if (index < 0) return 0;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return 0;
    tg::FieldRecord& rec = t[index];
    rec.noPrint = show ? 0 : 1;
    host.view->InvalidateFieldRect(RECT{rec.left, rec.top, rec.right, rec.bottom}, true);
    tg::FieldTableUnlock(m.table);
    return 1;
}

int DdeSetFieldDbName(const CommandHost& /*host*/, const std::string& field, const std::string& dbName) {
    int index = FindFieldByReference(field);
    if (index < 0) return 0;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return 0;
    tg::SetFieldSourceName(t[index].kind, t[index].kd, dbName.c_str(), 1);
    tg::FieldTableUnlock(m.table);
    return 1;
}

namespace {

// Marks a field as fed from the database for one refresh.
void MarkFromDatabase(tg::FieldRecord& rec) {
    tg::KindData& kd = rec.kd;
    const auto database = static_cast<std::uint16_t>(tg::kSourceDatabase);
    switch (rec.kind) {
    case tg::kKindText:
    case tg::kKindCounterText: kd.text.marker = tg::kSourceDatabase; break;
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode: kd.barcode.marker = tg::kSourceDatabase; break;
    case tg::kKindMultiText: kd.multi.marker = tg::kSourceDatabase; break;
    case tg::kKindPdf417: kd.pdf417.marker = database; break;
    case tg::kKindDataMatrix: kd.dataMatrix.marker = database; break;
    case tg::kKindCodablock: kd.codablock.marker = database; break;
    case tg::kKindQrCode: kd.qr.marker = database; break;
    case tg::kKindMaxiCode: std::memset(kd.maxi.markers, tg::kMarkerNoSource, sizeof kd.maxi.markers); break;
    case tg::kKindMagstripe: std::memset(kd.stripe.markers, tg::kMarkerNoSource, sizeof kd.stripe.markers); break;
    case tg::kKindRfid: kd.rfid.marker = static_cast<std::uint16_t>(tg::kSourceFixed); break;
    default: break;
    }
    switch (rec.kind) {
    case tg::kKindText:
    case tg::kKindBarcode:
    case tg::kKindCounterText:
    case tg::kKindCounterBarcode: break;
    default: kd.common.flags |= kFlagPatched; break;
    }
}

// Puts back what MarkFromDatabase and the refresh changed: the stored field
// keeps its own value.
void RestoreAfterPatch(const CommandHost& host, tg::FieldRecord& rec, const tg::FieldRecord& saved,
                       std::uint32_t savedDataCopy) {
    tg::KindData& kd = rec.kd;
    const tg::KindData& old = saved.kd;
    std::memcpy(kd.common.name, old.common.name, sizeof kd.common.name);
    kd.common.flags = old.common.flags;
    switch (rec.kind) {
    case tg::kKindText:
    case tg::kKindCounterText:
    case tg::kKindBarcode:
    case tg::kKindCounterBarcode:
        kd.text.marker = old.text.marker;
        if (!tg::HoldsLongValueRef(old.text.value) || tg::GlobalFromKey(tg::LongValueKey(old.text.value)))
            std::memcpy(kd.text.value, old.text.value, sizeof kd.text.value);
        break;
    case tg::kKindMultiText: kd.multi.marker = old.multi.marker; break;
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode: kd.pdf417.marker = old.pdf417.marker; break;
    case tg::kKindMaxiCode: std::memcpy(kd.maxi.markers, old.maxi.markers, sizeof kd.maxi.markers); break;
    case tg::kKindMagstripe: std::memcpy(kd.stripe.markers, old.stripe.markers, sizeof kd.stripe.markers); break;
    case tg::kKindRfid: kd.rfid.marker = old.rfid.marker; break;
    default: break;
    }
    if (HasDataBlock(rec.kind)) {
        if (rec.longData != saved.longData) {
            if (rec.longData) tg::FreeKeyedGlobal(rec.longData);
            bool originalLives = saved.longData && tg::GlobalFromKey(saved.longData);
            rec.longData = originalLives ? saved.longData : savedDataCopy;
            if (originalLives && savedDataCopy) tg::FreeKeyedGlobal(savedDataCopy);
        } else if (savedDataCopy) {
            tg::FreeKeyedGlobal(savedDataCopy);
        }
    }
    rec.left = saved.left, rec.top = saved.top, rec.right = saved.right, rec.bottom = saved.bottom;
    if (rec.cachedBitmap != saved.cachedBitmap) {
        // The picture of the shown value: drawn again from the field.
        if (rec.cachedBitmap) host.view->DeleteBitmap(static_cast<HBITMAP>(tg::SlotToHandle(rec.cachedBitmap)));
        rec.cachedBitmap = 0;
    }
}

}  // namespace

int DdeSetFieldData(const CommandHost& host, const std::string& name, const std::string& value) {
    int index = tg::FindFieldByName(name.c_str());
    if (index < 0) return 0;
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (!t) return 0;
    const int kind = t[index].kind;
    switch (kind) {
    case tg::kKindPicture:
    case tg::kKindBitmap:
    case tg::kKindRectangle:
    case tg::kKindLine:
    case tg::kKindCircle: tg::FieldTableUnlock(m.table); return 0;
    default:
        if (kind < tg::kKindText || kind > tg::kKindRfid) {
            tg::FieldTableUnlock(m.table);
            return 0;
        }
        break;
    }
    const tg::FieldRecord saved = t[index];
    std::uint32_t dataCopy = 0;
    if (HasDataBlock(kind) && saved.longData)
        if (HGLOBAL copy = tg::DupGlobalBlock(tg::GlobalFromKey(saved.longData))) dataCopy = tg::KeyFromGlobal(copy);

    MarkFromDatabase(t[index]);
    std::memset(t[index].kd.common.name, 0, sizeof t[index].kd.common.name);
    std::memcpy(t[index].kd.common.name, kDbFakeName, std::strlen(kDbFakeName));
    host.label->SetFakeDbValue(value.substr(0, kFakeDbValueMax));
    if (kind != tg::kKindMagstripe && kind != tg::kKindRfid) host.label->RefreshVariableFields(0);
    host.shell->UpdateMainWindow();

    // The refresh may have moved the table block while it worked on it.
    t = tg::FieldTableLock(m.table);
    if (t) {
        RestoreAfterPatch(host, t[index], saved, dataCopy);
        tg::FieldTableUnlock(m.table);
    }
    tg::FieldTableUnlock(m.table);
    return 1;
}

}  // namespace tgcmd
