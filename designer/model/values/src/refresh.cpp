// The whole-label refresh: one pass over the field table in table order.
#include <cstring>
#include <new>

#include "refresh_internal.h"
#include "tg_counters.h"
#include "tg_date_macros.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_references.h"
#include "tg_text_style.h"
#include "tg_values_model.h"

namespace tg {
namespace {

// The limit FollowReference passes to GetFieldValue for the value of the field a counter follows.
constexpr int kReferenceValueMax = 300;
constexpr int kInterleaved2of5 = 102;
constexpr int kGs1Type = 113;
constexpr int kMsiDrawingType = 117;
// This bit and the next are tested in the flags from BarTypeFlags while BarcodeFromDatabase
// chooses a check digit placeholder.
constexpr int kTypeFlagDoubleCheck = 0x04;
constexpr int kTypeFlagNoCheckPlaceholder = 0x80;

// Owns the memory device context that the pass measures text on. Copying is deleted because two
// owners would each call DeleteDC on the same handle.
class MemoryDc {
public:
    MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {}
    ~MemoryDc() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// Raises the shared busy count for one scope. It is a count and not a flag, so nested scopes add
// up, and the destructor lowers it again when an exception leaves the scope.
class BusyRaised {
public:
    BusyRaised() { ++Refresh().busy; }
    ~BusyRaised() { --Refresh().busy; }
    BusyRaised(const BusyRaised&) = delete;
    BusyRaised& operator=(const BusyRaised&) = delete;
};

// The value engine reads the model's table for the pass when nothing else
// was installed.
class EngineTableForPass {
public:
    EngineTableForPass() {
        if (!GetFieldTable()) {
            SetFieldTable(&table_);
            installed_ = true;
        }
    }
    ~EngineTableForPass() {
        // A table that was there before the pass stays installed. Our own has to go because table_
        // is destroyed with this object and the engine would keep a dangling pointer.
        if (installed_) SetFieldTable(nullptr);
    }
    EngineTableForPass(const EngineTableForPass&) = delete;
    EngineTableForPass& operator=(const EngineTableForPass&) = delete;

private:
    ModelFieldTable table_;
    bool installed_ = false;
};

// Compares without regard to case under the user's locale. An empty first name matches nothing, so
// a field with no source name does not count as referring to itself.
bool SameName(const std::string& a, const std::string& b) {
    return !a.empty() && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
                             CSTR_EQUAL;
}

std::string NameOfRecord(const FieldRecord& r) { return SlotString(r.kd.common.name, sizeof r.kd.common.name); }

// Besides returning the source name, this records it in the shared refresh state as the current
// one. The result is a copy, so it stays valid after the field's record is changed.
std::string SourceNameOf(const FieldRecord& r) {
    char buffer[512] = "";
    GetFieldSourceName(r.kind, r.kd, buffer);
    Refresh().currentSourceName = buffer;
    return buffer;
}

// Barcode functions also read their content through this text layout, as WriteValue does when
// storing it.
std::string ValueOf(const FieldRecord& r) { return SlotText(r.kd.text.value, sizeof r.kd.text.value); }
std::string MaskOf(const FieldRecord& r) { return SlotText(r.kd.text.mask, sizeof r.kd.text.mask); }

void WriteValue(int index, const std::string& value) {
    if (FieldRecord* r = FieldAt(index)) WriteSlotText(r->kd.text.value, sizeof r->kd.text.value, value);
}

// Call this after the new value is stored, so that the fields referring to this one are
// recalculated from it. The busy count stays raised until the recalculation returns.
void RecalcDependants(int index) {
    BusyRaised busy;
    RecalcFieldFromReferences(0, index, false);
}

// A text's extent, and its rectangle fitted to the measured width.
void MeasureText(HDC dc, int index, bool expandDates, const std::string& fontName) {
    FieldRecord* r = FieldAt(index);
    if (!r) return;
    // A copy, so expanding the date codes changes what is measured and not the stored value, which
    // keeps its codes for the next refresh.
    std::string text = ValueOf(*r);
    if (expandDates) ExpandDateCodes(text);
    const TextKindData& t = r->kd.text;
    SIZE size{};
    MeasureStyledText(dc, t.fontNumber, t.widthSize, t.heightSize, t.style, &size, text.c_str(), t.driverSizeCode,
                      r->rotation, fontName.c_str());
    // The record is looked up again after measuring, and a field that is gone by then is not
    // resized.
    if ((r = FieldAt(index))) RefreshPrintServices().FitRectToTextWidth(*r, index, size.cx);
}

void TextFromDatabase(HDC dc, int index, const std::string& fontName) {
    FieldRecord* r = FieldAt(index);
    const std::string source = SourceNameOf(*r);
    const int link = r->kd.text.dbLink;
    const bool utf8 = (r->kd.text.attributes & kTextUtf8) != 0;
    std::string value;
    // The final 0 asks for blanks as filler: with a mask of five characters a received "AB" is
    // stored as "AB" and three blanks.
    const int n = GetDbFieldValue(link, source.c_str(), value, kDbValueMax, MaskOf(*r), 0);
    // Only a negative result counts as a failure, and then the field keeps its old value. With 0
    // the steps below still run.
    if (n < 0) {
        ShowDbError(link, n, source.c_str());
        return;
    }
    if (utf8) {
        std::string converted;
        // If the conversion fails, the value is kept in the bytes in which it arrived.
        if (Utf8ToCodePage(value, RefreshPrintServices().FieldCodePage(*FieldAt(index)), converted)) value = converted;
    }
    // The masks of the fields that name this one stay as they are.
    WriteValue(index, value);
    // The dependants read the stored value, so this has to follow WriteValue.
    RecalcDependants(index);
    if (TextRectFollowsContent(FieldAt(index)->kd)) MeasureText(dc, index, true, fontName);
}

void TextField(HDC dc, int index, const std::string& fontName) {
    FieldRecord* r = FieldAt(index);
    if (r->kd.text.marker == kSourceExpression) {
        const std::string source = SourceNameOf(*r);
        // A field that names itself as its source has nothing to be updated from, so it is left as
        // it is.
        if (SameName(source, NameOfRecord(*r))) return;
        UpdateLinkedField(index, source.c_str());
        // The rectangle is fitted after the update, because MeasureText reads the stored value.
        // The record is fetched again as the update may have changed it.
        if (TextRectFollowsContent(FieldAt(index)->kd)) MeasureText(dc, index, true, fontName);
    } else if (r->kd.text.marker == kSourceDatabase) {
        TextFromDatabase(dc, index, fontName);
    }
}

// A counter named "&" + a field's name follows that field's value.
bool FollowReference(int index, int mode) {
    FieldRecord* r = FieldAt(index);
    const std::string name = NameOfRecord(*r);
    // The length test rules out a bare "&", which names no field. For "&Price" the lookup below
    // searches for "Price".
    if (r->kd.text.marker != kSourceExpression || name.size() < 2 || name[0] != '&') return false;
    const int k = FindFieldInExpression(name.substr(1));
    if (k < 0) return false;
    const std::string value = GetFieldValue(mode, kReferenceValueMax, k, nullptr, nullptr);
    // The record is taken again because evaluating the other field ran code outside this function.
    r = FieldAt(index);
    // The value goes through the counter's own mask before it is stored, so the dependants see the
    // filled form.
    WriteValue(index, FillInputMask(MaskOf(*r), value));
    RecalcDependants(index);
    return true;
}

// FollowReference needs an expression marker and the second branch a database marker, so the
// marker decides which of the two supplies the value. The measurement after a followed reference
// leaves date codes unexpanded.
void CounterTextField(HDC dc, int index, const std::string& fontName) {
    if (FollowReference(index, 1)) MeasureText(dc, index, false, fontName);
    if (FieldAt(index)->kd.text.marker == kSourceDatabase) TextFromDatabase(dc, index, fontName);
}

// Takes the text by value, so the caller's string keeps its date codes.
std::string Expanded(std::string text) {
    ExpandDateCodes(text);
    return text;
}

// The bar width of the new content, and the rectangle's length along the
// rotation when the content changes the size.
void ResizeBarcode(int index, const std::string& oldContent) {
    BarcodeLayout& layout = BarcodeLayoutServices();
    // The caller must have stored the new value already, since it is read from the record here,
    // and must have saved oldContent before storing it.
    FieldRecord* r = FieldAt(index);
    const std::string content = Expanded(ValueOf(*r));
    const int width = layout.CalcBarcodeWidth(r->kd, content, r->rotation);
    r = FieldAt(index);
    // The rectangle is left alone when a text alignment other than 0 is set or no usable width
    // could be calculated.
    if (r->kd.barcode.textAlignment != 0 || width <= 0) return;
    if (!layout.BarcodeContentChangesSize(r->kd, oldContent, content, r->rotation)) return;
    RECT rect = RectOf(*r);
    // For a free angle the length is set as if the field were not rotated. Otherwise the rotation
    // decides which way the rectangle grows.
    SetRectLengthRotated(rect, width, IsFreeAngle(r->rotation) ? 0 : r->rotation);
    StoreRect(*r, rect);
    // The printer size depends on the rectangle just stored, so it is worked out again last.
    RefreshPrintServices().GetFieldPrinterSize(index);
}

void BarcodeFromDatabase(int index, const std::string& oldContent) {
    BarcodeLayout& layout = BarcodeLayoutServices();
    FieldRecord* r = FieldAt(index);
    const std::string source = SourceNameOf(*r);
    const int link = r->kd.barcode.dbLink;
    const std::string mask = MaskOf(*r);
    std::string value;
    // The final 1 asks for zeros as filler, added at the end: with a mask of five characters a
    // received "42" becomes "42000". Without a mask the value keeps its length.
    const int n = GetDbFieldValue(link, source.c_str(), value, kDbValueMax, mask, 1);
    if (n < 0) {
        ShowDbError(link, n, source.c_str());
        return;
    }
    r = FieldAt(index);
    const BarcodeKindData& b = r->kd.barcode;
    const int type = b.barType;
    const int drawingType = layout.DrawingType(type);
    const int typeFlags = layout.BarTypeFlags(r->kd);
    // With the padding option set, an odd number of characters gets a leading zero: "123" becomes
    // "0123". This comes before the check digit step, which works on the padded value.
    if (type == kInterleaved2of5 && value.size() % 2 == 1 && (b.symbologyOptions & kBarPadToEven)) value = "0" + value;
    // A placeholder is considered when the check digit is on and BarcodeContentLength reports 0
    // for this type and mask.
    if (type != kGs1Type && b.checkDigit && layout.BarcodeContentLength(type, mask, b.options) == 0) {
        std::string placeholder = (drawingType == kMsiDrawingType && (typeFlags & kTypeFlagDoubleCheck)) ? "00" : "0";
        // This flag overrides both forms above. The empty placeholder then leaves the value
        // unchanged whatever CalcCheckDigit returns.
        if (typeFlags & kTypeFlagNoCheckPlaceholder) placeholder.clear();
        // The placeholder is tried first and kept only if CalcCheckDigit accepts the result. For
        // "123" that gives "1230", or "12300" with the double check, and on a refusal the value
        // stays "123".
        if (layout.CalcCheckDigit(type, 0, value + placeholder)) value += placeholder;
    }
    if (!value.empty()) layout.PadBarcodeContent(value, drawingType, b.checkDigit, typeFlags, mask);
    WriteValue(index, value);
    RecalcDependants(index);
    // Comes after the value is stored, because ResizeBarcode reads the new content from the
    // record.
    ResizeBarcode(index, oldContent);
}

void BarcodeField(int index) {
    BarcodeLayout& layout = BarcodeLayoutServices();
    FieldRecord* r = FieldAt(index);
    // The layout services are told which barcode is current before the steps below call on them
    // for widths and check digits.
    layout.SetCurrentBarcode(r->kd);
    // Taken before either branch overwrites the value, so that ResizeBarcode can compare old and
    // new content. Date codes are expanded in both, which keeps the comparison like for like.
    const std::string oldContent = Expanded(ValueOf(*r));
    if (r->kd.barcode.marker == kSourceExpression) {
        const std::string source = SourceNameOf(*r);
        if (SameName(source, NameOfRecord(*r))) return;
        UpdateLinkedField(index, source.c_str());
        ResizeBarcode(index, oldContent);
    } else if (r->kd.barcode.marker == kSourceDatabase) {
        BarcodeFromDatabase(index, oldContent);
    }
}

// A counter that follows another field is finished in FollowReference. Only a database marker goes
// on to BarcodeField, where it takes the database branch.
void CounterBarcodeField(int index) {
    FieldRecord* r = FieldAt(index);
    BarcodeLayoutServices().SetCurrentBarcode(r->kd);
    FollowReference(index, 2);
    if (FieldAt(index)->kd.barcode.marker == kSourceDatabase) BarcodeField(index);
}

// A picture whose file name comes from a database; the name must stay in
// the picture and label directories, as for pictures set from outside.
// 1 taken, 0 nothing to take, -1 the request failed (shown).
int BitmapFromDatabase(int index) {
    FieldRecord* r = FieldAt(index);
    if (r->kd.picture.marker != static_cast<std::uint16_t>(kSourceDatabase)) return 0;
    const std::string source = SourceNameOf(*r);
    const int link = r->kd.picture.dbLink;
    std::string name;
    if (!FetchDbItem(link, source, name, kDbValueMax)) return -1;
    if (name.empty()) return 0;
    // A bare name gets the default extension: "LOGO" becomes "LOGO.BMP".
    if (!HasFileExtension(name)) name += ".BMP";
    std::string path;
    // A name that does not resolve is reported as a problem of this field, and the present picture
    // stays in place.
    if (!ResolvePicturePath(name, path)) {
        RefreshShellServices().FieldProblem(index, "the picture \"" + name + "\" lies outside the picture directories");
        return 0;
    }
    ModelState& m = Model();
    // The flag is put back after loading, so that fetching a picture during a refresh does not by
    // itself mark the label as changed.
    const bool changed = m.labelChanged;
    HBITMAP bitmap = ModelPrintServices().LoadFieldPicture(path.c_str(), FieldAt(index)->rotation, index);
    m.labelChanged = changed;
    if (!bitmap) return 0;
    r = FieldAt(index);
    // The field owns the bitmap in longData. The old one is deleted only once the new one has
    // loaded, so a failed load leaves the field with its previous picture.
    if (r->longData) DeleteObject(SlotToHandle(r->longData));
    r->longData = HandleToSlot(bitmap);
    // Leaves room for the terminating zero, which the memset below supplies. Names too long for
    // the slot are cut.
    const std::string bare = StripPath(name).substr(0, sizeof r->kd.picture.fileName - 1);
    std::memset(r->kd.picture.fileName, 0, sizeof r->kd.picture.fileName);
    std::memcpy(r->kd.picture.fileName, bare.data(), bare.size());
    InvalidateFieldOf(*r);
    return 1;
}

// Returns 1 when new text was taken, 0 when the field has no database source or the text could not
// be used, and -1 when the request failed.
int MultiTextFromDatabase(int index, const std::string& fontName) {
    FieldRecord* r = FieldAt(index);
    if (r->kd.multi.marker != kSourceDatabase) return 0;
    const std::string source = SourceNameOf(*r);
    const int link = r->kd.raw[kMultiDbLink];
    std::string value;
    if (!FetchDbItem(link, source, value, kDbTextMax)) return -1;
    const ParagraphSettings settings = MultiParagraphs(r->kd);
    std::string text;
    // The received value need not be the text itself: ParagraphTextOf turns it into the text
    // according to the paragraph settings.
    if (!ParagraphTextOf(index, value, settings, RefreshPrintServices().FieldCodePage(*r), text)) return 0;
    if (!ReplaceLongData(index, text)) return 0;
    r = FieldAt(index);
    // Without the kTextInSource flag the received value is kept as the file name, in a slot of 20
    // bytes.
    if (!(settings.flags & kTextInSource)) StoreFileName(r->kd.raw + kMultiFileName, 20, value);
    // The stored length includes the terminating zero: a text of 120 characters is recorded as
    // 121.
    PutU16LE(r->kd.raw + kMultiDataLength, static_cast<std::uint16_t>(text.size() + 1));
    SizeMultiText(index, text, fontName);
    return 1;
}

// The expression key sits in a different part of the record for each kind, so the kind selects the
// member. Other kinds give 0.
std::uint32_t ExpressionKeyOf(const FieldRecord& r) {
    switch (r.kind) {
    case kKindMultiText: return r.kd.multi.expression;
    case kKindPdf417: return r.kd.pdf417.expression;
    case kKindDataMatrix: return r.kd.dataMatrix.expression;
    case kKindCodablock: return r.kd.codablock.expression;
    case kKindQrCode: return r.kd.qr.expression;
    default: return 0;
    }
}

void SymbolField(int index) {
    FieldRecord* r = FieldAt(index);
    // The four symbol kinds share one offset for the source marker, so it can be read without
    // knowing which kind this is.
    const std::uint16_t marker = GetU16LE(r->kd.raw + kSymbolMarker);
    if (marker == static_cast<std::uint16_t>(kSourceDatabase)) {
        SymbolFromDatabase(index, false, false, true);
    } else if (marker == static_cast<std::uint16_t>(kSourceExpression)) {
        const std::string templateText = KeyedText(ExpressionKeyOf(*r));
        // The call needs a rectangle to write to, but this refresh does not use the result.
        RECT scratch{};
        RefreshSymbolFromTemplate(templateText.c_str(), index, 0, 0, 0, &scratch);
    }
}

void RfidFromDatabase(int index) {
    FieldRecord* r = FieldAt(index);
    if (r->kd.rfid.marker != static_cast<std::uint16_t>(kSourceDatabase)) return;
    const std::string source = SourceNameOf(*r);
    const int link = r->kd.raw[kRfidDbLink];
    std::string value;
    if (!FetchDbItem(link, source, value, kDbTextMax) || value.empty()) return;
    if (!ReplaceLongData(index, value)) return;
    r = FieldAt(index);
    // Unlike the multi-line text, the length here leaves out the terminating zero: 24 characters
    // are recorded as 24. An empty value never gets this far, so the old data stays.
    PutU16LE(r->kd.raw + kRfidDataLength, static_cast<std::uint16_t>(value.size()));
    InvalidateFieldOf(*r);
}

// Prepares the print run for one field and hands the field to the handler for its kind. The
// handlers' results are dropped, so a failed request in one field does not stop the pass.
void RefreshField(HDC dc, int index) {
    RefreshPrintRun& print = RefreshPrintServices();
    FieldRecord* r = FieldAt(index);
    // This is empty for kinds other than text under the default layout services, and the branches
    // below that take no font ignore it.
    const std::string fontName = BarcodeLayoutServices().FieldFontName(*r);
    print.SetPrintInverse(index);
    print.SetFetchedWhilePrinting(false);
    print.GetFieldPrinterSize(index);
    switch (FieldAt(index)->kind) {
    case kKindText: TextField(dc, index, fontName); break;
    case kKindCounterText: CounterTextField(dc, index, fontName); break;
    case kKindBarcode: BarcodeField(index); break;
    case kKindCounterBarcode: CounterBarcodeField(index); break;
    case kKindBitmap: BitmapFromDatabase(index); break;
    case kKindMultiText: MultiTextFromDatabase(index, fontName); break;
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode: SymbolField(index); break;
    case kKindMaxiCode: {
        RECT scratch{};
        MaxiCodeFromDatabase(index, nullptr, nullptr, nullptr, 1, 0, 0, &scratch);
        break;
    }
    case kKindMagstripe: {
        RECT scratch{};
        RefreshMagstripeFromDb(nullptr, index, 1, 0, 0, &scratch);
        break;
    }
    case kKindRfid: RfidFromDatabase(index); break;
    default: break;
    }
}

void RefreshPass(int gotoTop) {
    ModelState& m = Model();
    RefreshState& st = Refresh();
    // A label without fields returns before anything is installed or opened.
    if (!m.fieldsExist) return;
    EngineTableForPass engineTable;
    MemoryDc dc;
    TextMeasureServices().SetLabelMapping(dc.get(), kViewRealSize);
    RefreshPrintRun& print = RefreshPrintServices();
    DataLinks& links = DataLinkServices();
    // Counters and linked fields are brought up to date first, so the fields handled in the loop
    // can build on current values.
    print.UpdateCounterFields();
    RecalcLinkedFields(0);
    bool usesLinks = false;
    {
        // The lock covers the analysis and the whole loop and is released at the end of this
        // block, before the last uppercase step.
        PlainTableLock lock;
        usesLinks = print.AnalyseLabelForPrint();
        if (usesLinks) {
            // The early returns come before inProgress is set, so they leave nothing to reset, and
            // such a pass is not counted.
            if (!links.OpenPrintLinks()) return;
            // A nonzero gotoTop goes back to the first record, and zero moves the open links on
            // with the skip command.
            if (gotoTop) {
                if (!links.GotoTop()) {
                    links.ClosePrintLinks();
                    return;
                }
            } else {
                SendSkipToLinks();
            }
        }
        st.inProgress = true;
        // Fetches from the links before the first field is refreshed. It needs the links open and
        // already positioned.
        if (usesLinks) links.FetchPrintLinks();
        // Table order matters: a field sees the new values of the fields before it. Empty slots
        // are passed over.
        for (int i = 0; i < m.slotCount; ++i) {
            FieldRecord* r = FieldAt(i);
            if (!r || !r->inUse) continue;
            RefreshField(dc.get(), i);
        }
        if (usesLinks) {
            links.ClosePrintLinks();
            UppercaseDriverFontTexts();
        }
    }
    UppercaseDriverFontTexts();
    // Counts passes that ran to the end.
    ++st.passes;
    st.inProgress = false;
}

}  // namespace

void RefreshVariableFields(int gotoTop) {
    RefreshState& st = Refresh();
    if (!Model().table) return;
    // A refresh requested from within a running pass is turned away with a beep, because the pass
    // is still working through the table.
    if (st.inProgress) {
        RefreshShellServices().Beep();
        return;
    }
    try {
        RefreshPass(gotoTop);
    } catch (const std::bad_alloc&) {
        // Out of memory: what the pass holds is released on the way out and
        // the fields keep what they have.
        st.inProgress = false;
    }
}

// Runs a refresh with fetching and recalculation forced, then puts both switches back as they
// were. The changed flag is restored too, so the refresh does not mark the label as edited. The
// argument is handed on as gotoTop.
void RefreshVariableFieldsForced(int printing) {
    RefreshState& st = Refresh();
    ModelState& m = Model();
    const bool fetch = st.forceFetch, recalc = st.forceRecalc, changed = m.labelChanged;
    st.forceFetch = st.forceRecalc = true;
    RefreshVariableFields(printing);
    st.forceFetch = fetch;
    st.forceRecalc = recalc;
    m.labelChanged = changed;
}

// An entry for a single field outside the pass, so it takes its own table lock. An unknown index,
// an unused slot or another kind gives 0, and otherwise the results are those of
// BitmapFromDatabase.
int RefreshBitmapFromDb(int index) {
    PlainTableLock lock;
    const FieldRecord* r = FieldAt(index);
    if (!r || !r->inUse || r->kind != kKindBitmap) return 0;
    return BitmapFromDatabase(index);
}

// Works like RefreshBitmapFromDb, but looks up the font name itself, as RefreshField would have
// done.
int RefreshMultiTextFromDb(int index) {
    PlainTableLock lock;
    const FieldRecord* r = FieldAt(index);
    if (!r || !r->inUse || r->kind != kKindMultiText) return 0;
    return MultiTextFromDatabase(index, BarcodeLayoutServices().FieldFontName(*r));
}

// The 1 here and for display starts from the first record. Printing passes 0, which moves on by
// one skip command instead.
void RefreshAfterOpen() { RefreshVariableFieldsForced(1); }
void RefreshBeforeDisplay() { RefreshVariableFieldsForced(1); }
void RefreshBeforePrint() { RefreshVariableFieldsForced(0); }

}  // namespace tg
