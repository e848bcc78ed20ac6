// Request items: the printer's and the label's state, field values and
// pictures, sizes and ranges the driver reports, printer-side operations
// and a few actions that need an answer. An answer is a text or a block of
// bytes; the result is nonzero when one was made.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "args.h"
#include "field_text.h"
#include "tg_command_interp.h"
#include "tg_date_macros.h"
#include "tg_driver_contract.h"
#include "tg_model.h"

namespace tgcmd {

namespace {

// The vocabulary, in the order items are tried.
enum RequestWord : int {
    // The position of a word here is its index in kRequestWords, so both lists must change
    // together. The run from kPrnGetPrinterStatus to kPrnOpenOutputDevice must also stay unbroken
    // and in order, because PrinterRequest turns the distance from its start into the driver's
    // request kind.
    kTextLg, kAdjustXPos, kAdjustYPos, kIsLabChanged, kFlipLabel, kIsCancelled, kGetPrintCount, kCheckIdle,
    kRefresh, kLabel, kSetYPos, kSetXPos, kSpeedRange, kDensityRange, kPrnStatProperty, kGetAlarm, kXGetAlarm,
    kExpandDate, kGetRibbonLength, kXGetRibbonLength, kGetMaxRibbonLength, kXGetMaxRibbonLength, kGetDotsPr10mm,
    kPrnGetMaxLabelLength, kPrnGetMaxLabelWidth, kGetLabelLength, kGetLabelWidth, kGetLabelConfigIndex,
    kGetLabelName, kMenuCmd, kFillPrintModeCombo, kExScreen2Dib, kScreen2Dib, kGetLabelObject, kMoreScreen2Dib,
    kEnumFields, kSetDbFieldName, kEnumBarFields, kEnumDbFieldNames, kEnumConfigData, kExEnumConfigData,
    kGetColorTable, kEditField, kGetLabelPort, kGetLabelDriver, kPatchData, kNoDbErrorMsg, kResetErrors,
    kPrnGetPrinterStatus, kPrnPausePrinter, kPrnRestartPrinter, kPrnGetLabelsPrinted,
    kPrnGetRemainingLabelsToPrint, kPrnResetPrinter, kPrnResetAlarm, kPrnResetPreAlarm, kPrnMobileCutLabel,
    kPrnCutLabel, kPrnMessureLabelLength, kPrnCalibratePhotocell, kPrnSendCommandToPrinter, kPrnOpenOutputDevice,
    kGetPrintHeadPos, kSetPrintHeadPos, kSetStartSubLabel, kGetStartSubLabel, kDisablePageFlushEject,
    kMfCheckSupport, kMfCreateGroup, kMfCloseGroup, kMfAbortGroup, kShowHide, kColumnExtraOffset,
    kRequestWordCount
};
// The array takes its size from the enum. A string too many stops the build, but one too few
// leaves a null pointer at the end, which the comparison in FindRequestWord must not meet.
constexpr const char* kRequestWords[kRequestWordCount] = {
    "TEXTLG", "ADJUSTXPOS", "ADJUSTYPOS", "ISLABCHANGED", "FLIPLABEL", "ISCANCELLED", "GETPRINTCOUNT", "CHECKIDLE",
    "REFRESH", "LABEL", "SETYPOS", "SETXPOS", "SPEEDRANGE", "DENSITYRANGE", "PRNSTATPROPERTY", "GETALARM",
    "XGETALARM", "EXPANDDATE", "GETRIBBONLENGTH", "XGETRIBBONLENGTH", "GETMAXRIBBONLENGTH", "XGETMAXRIBBONLENGTH",
    "GETDOTSPR10MM", "PRN_GETMAXLABELLENGTH", "PRN_GETMAXLABELWIDTH", "GETLABELLENGTH", "GETLABELWIDTH",
    "GETLABELCONFIGINDEX", "GETLABELNAME", "MENUCMD", "FILLPRINTMODECOMBO", "EXSCREEN2DIB", "SCREEN2DIB",
    "GETLABELOBJECT", "MORE_SCREEN2DIB", "ENUMFIELDS", "SETDBFIELDNAME", "ENUMBARFIELDS", "ENUMDBFIELDNAMES",
    "ENUMCONFIGDATA", "EXENUMCONFIGDATA", "GETCOLORTABLE", "EDITFIELD", "GETLABELPORT", "GETLABELDRIVER",
    "PATCHDATA", "NODBERRORMSG", "RESETERRORS", "PRN_GETPRINTERSTATUS", "PRN_PAUSEPRINTER", "PRN_RESTARTPRINTER",
    "PRN_GETLABELSPRINTED", "PRN_GETREMAININGLABELSTOPRINT", "PRN_RESETPRINTER", "PRN_RESETALARM",
    "PRN_RESETPREALARM", "PRN_MOBILECUTLABEL", "PRN_CUTLABEL", "PRN_MESSURELABELLENGTH", "PRN_CALIBRATEPHOTOCELL",
    "PRN_SENDCOMMANDTOPRINTER", "PRN_OPENOUTPUTDEVICE", "GETPRINTHEADPOS", "SETPRINTHEADPOS", "SETSTARTSUBLABEL",
    "GETSTARTSUBLABEL", "DISABLEPAGEFLUSHEJECT", "MF_CHECKSUPPORT", "MF_CREATEGROUP", "MF_CLOSEGROUP",
    "MF_ABORTGROUP", "SHOWHIDE", "COLUMN_EXTRAOFFSET"};

// DriverPrinterRequest kinds, in the order of the PRN_ words above.
enum PrinterSubCode : std::uint32_t {
    // PrinterRequest gets these values by subtraction: PRN_CUTLABEL lies nine places after
    // PRN_GETPRINTERSTATUS, which gives 9, kSubCut.
    kSubStatus = 0, kSubPause, kSubRestart, kSubLabelsPrinted, kSubRemaining, kSubReset, kSubResetAlarm,
    kSubResetPreAlarm, kSubMobileCut, kSubCut, kSubMeasureLength, kSubCalibrate, kSubSendCommand, kSubOpenOutput
};
static_assert(kSubSendCommand == kPrinterRequestCalibrate && kSubOpenOutput == kPrinterRequestOpenOutput,
              "the drivers' request kinds");

constexpr const char* kPrefix = "QBX_";
constexpr std::size_t kPrefixLength = 4;
// The status item is no entry of kRequestWords. Request compares the whole item with it after the
// word lookup has failed.
constexpr const char* kStatusItem = "PRNSTAT";
// The fourth character is "P", not "_", so stripping the prefix would not touch this form;
// RequestItem replaces it as a whole before it looks for the prefix.
constexpr const char* kStatusItemShort = "QBXPSTAT";
constexpr DWORD kRefreshWaitMs = 5000;
constexpr int kDotsProbe = 100;  // label units: 10 mm
constexpr int kMaxConfigSlot = 32;
// Has the shape of an EnumFields header with kind 0, an empty name and data size 0, so a client
// can parse the end mark like any other answer.
constexpr const char* kEnumEnd = "0 0 0 \"\" 0 ";

// Main window commands MENUCMD may send.
bool MenuCommandAllowed(int id) {
    // Both ends of a pair belong to the range: 93 and 95 pass, 94 is refused. A command that is
    // not listed here cannot be sent through MENUCMD.
    static const int kRanges[][2] = {{91, 93},   {95, 95},   {98, 99},   {101, 116}, {118, 126},
                                     {128, 155}, {158, 175}, {180, 180}, {190, 196}, {200, 206},
                                     {210, 216}, {230, 230}, {250, 254}};
    for (const auto& r : kRanges)
        if (id >= r[0] && id <= r[1]) return true;
    return false;
}

// The comparison is exact, so the caller must pass the word in upper case, as RequestItem does.
// The result -1 matches no case in Request and leads to the status item test there.
int FindRequestWord(const std::string& word) {
    for (int i = 0; i < kRequestWordCount; ++i)
        if (word == kRequestWords[i]) return i;
    return -1;
}

std::string Decimal(long long v) { return std::to_string(v); }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A table read that leaves no undo step behind: a copy of the used slots.
std::vector<tg::FieldRecord> Fields() { return tg::Model().table ? tg::TableCopy() : std::vector<tg::FieldRecord>(); }

// The next used field after the cursor (from the first with first = 1)
// that pick accepts; the cursor moves to it, or past the end. -1: none.
template <class Pick>
int NextField(const std::vector<tg::FieldRecord>& fields, int& cursor, int first, Pick pick) {
    // With first = 1 the search starts at slot 0, otherwise one past the cursor: a cursor of 4
    // continues at slot 5. The lower bound of 0 keeps a negative cursor from indexing before the
    // vector.
    const int count = static_cast<int>(fields.size());
    for (int i = std::max(first == 1 ? 0 : cursor + 1, 0); i < count; ++i)
        if (fields[i].inUse && pick(fields[i])) return cursor = i;
    // Parking the cursor at the end makes further calls over the same table return -1 again until
    // a caller passes first = 1.
    cursor = count;
    return -1;
}

// A part counts as fed from the database unless its marker says no source, says that the track
// refers elsewhere, or has its top bit set.
bool IsLiveDbSource(std::uint8_t source) {
    return source != tg::kMarkerNoSource && source != static_cast<std::uint8_t>(tg::kMarkerTrackRefers) &&
           !(source & 0x80);
}

// Bytes of the screen-compatible bitmap that a w x h render makes.
bool BitmapSizeAllowed(int w, int h) {
    // Counts four bytes a pixel, so 1000 x 500 needs 2,000,000 bytes. The factors are widened to
    // 64 bits before multiplying; even the two largest positive ints times 4 fit, so the product
    // cannot wrap round to a small, acceptable number.
    if (w <= 0 || h <= 0) return false;
    return static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) * 4u <= kBitmapBytesMax;
}

}  // namespace

// Clears the reply, normalises the item and splits it into an upper-case word and the text after
// it, then lets Request do the work. A null item gives 0 with an empty reply. The local copy of
// the item has to outlive the call to Request, which gets pointers to text and not copies.
int CommandInterpreter::RequestItem(const char* itemText, RequestReply& reply) {
    reply = RequestReply{};
    if (!itemText) return 0;
    std::string item = itemText;
    if (item == kStatusItemShort) item = kStatusItem;
    // The prefix is optional and its case does not matter: "qbx_Label" becomes "Label" and then
    // the word "LABEL". The status item keeps its case, so it must arrive in capitals.
    if (item.size() >= kPrefixLength && CompareNoCase(item.substr(0, kPrefixLength), kPrefix) == 0)
        item.erase(0, kPrefixLength);
    Args args(item.c_str());
    std::string word = Upper(args.Word());
    return Request(word, item.c_str(), args.Rest(), reply);
}

// Answers "lowest highest step". The first query packs two indexes into one number, the lowest in
// bits 0-7 and the highest in bits 8-15; the second query turns an index into its value. For
// 0x0602 the indexes are 2 and 6; if indexes 2, 3 and 6 stand for 50, 75 and 150, the answer is
// "50 150 25". The step is the distance between the first two values, so it describes the whole
// range only when the values are evenly spaced.
int CommandInterpreter::Range(int rangeCode, int checkCode, RequestReply& reply) {
    CommandPrintEngine& print = *host_.print;
    int range = print.DrvQuery(0, rangeCode);
    int lowest = range & 0xFF, highest = (range >> 8) & 0xFF;
    auto value = [&](int index) {
        // The first element carries the index in and the value out, so each lookup needs a fresh
        // record.
        std::int32_t record[3] = {index, 0, 0};
        print.DrvQuery(RecordArg(record), checkCode);
        return record[0];
    };
    int low = value(lowest), high = value(highest), next = value(lowest + 1);
    reply.text = Decimal(low) + " " + Decimal(high) + " " + Decimal(next - low);
    return 1;
}

// The record borrows the name's characters, so the string must live until the driver returns.
// Operations other than create leave the name pointer zero.
int CommandInterpreter::OutputGroupCall(std::uint32_t operation, const std::string& name) {
    OutputGroupRecord record{};
    record.operation = operation;
    if (operation == kGroupCreate) record.name = reinterpret_cast<tg::PtrWord>(name.c_str());
    return host_.print->DrvQuery(RecordArg(&record), DQ_OUTPUT_GROUP);
}

namespace {

// One chunk reply: its header and bytes. false when the block cannot be
// made; the chunk then counts as delivered all the same.
bool ChunkReply(RequestReply& reply, std::size_t total, const std::uint8_t* bytes, std::size_t size) {
    // The first number is what was still to be delivered before this chunk, the second the size of
    // the chunk itself. If the limit were 1000, a DIB of 2500 bytes would give the headers
    // 2500/1000, 1500/1000 and 500/500; the transfer is complete when both numbers are equal.
    DibChunkHeader header{static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(size)};
    try {
        // This is the step that can run out of memory. It comes before isBlock is set, so a failed
        // chunk leaves an empty reply that is not marked as a block.
        reply.block.resize(kDibChunkHeader + size);
    } catch (const std::bad_alloc&) {
        reply.block.clear();
        return false;
    }
    std::memcpy(reply.block.data(), &header, kDibChunkHeader);
    std::memcpy(reply.block.data() + kDibChunkHeader, bytes, size);
    reply.isBlock = true;
    return true;
}

}  // namespace

// Takes over the bitmap and deletes it whether or not the conversion works. What was held from an
// earlier picture is dropped first, even for a null bitmap, so MORE_SCREEN2DIB cannot continue an
// old picture after a failed render.
int CommandInterpreter::DibChunks(HBITMAP bitmap, RequestReply& reply) {
    CommandView& view = *host_.view;
    state_.heldDib.clear();
    state_.heldRemaining = 0;
    if (!bitmap) return 0;
    std::vector<std::uint8_t> dib;
    bool made = view.DibFromBitmap(bitmap, dib);
    // Must come after DibFromBitmap, which reads the bitmap, and before the test of its result, so
    // that the failure path releases the handle too.
    view.DeleteBitmap(bitmap);
    if (!made || dib.empty()) return 0;
    std::size_t chunk = std::min(dib.size(), kDibChunkMax);
    int result = ChunkReply(reply, dib.size(), dib.data(), chunk) ? 1 : 0;
    // The whole DIB is kept, not just its tail, because MoreDib works out its offset from the full
    // size. A DIB that fits in one chunk is not held at all.
    if (dib.size() > chunk) {
        state_.heldRemaining = dib.size() - chunk;
        state_.heldDib = std::move(dib);
    }
    return result;
}

// Hands out the next piece of the picture that DibChunks left behind, and returns 0 when nothing
// is left.
int CommandInterpreter::MoreDib(RequestReply& reply) {
    if (state_.heldDib.empty() || state_.heldRemaining == 0) {
        state_.heldDib.clear();
        state_.heldRemaining = 0;
        return 0;
    }
    std::size_t remaining = state_.heldRemaining;
    std::size_t chunk = std::min(remaining, kDibChunkMax);
    // The position follows from the two held values: with 2500 bytes in all and 1500 remaining,
    // the next chunk starts at 1000.
    std::size_t offset = state_.heldDib.size() - remaining;
    int result = ChunkReply(reply, remaining, state_.heldDib.data() + offset, chunk) ? 1 : 0;
    // Reduced even when the chunk could not be built, so the next request moves on instead of
    // repeating the piece.
    state_.heldRemaining -= chunk;
    if (state_.heldRemaining == 0) {
        state_.heldDib.clear();
        // clear() alone keeps the capacity; this asks for the memory of a possibly large picture
        // to be given back.
        state_.heldDib.shrink_to_fit();
    }
    return result;
}

// The whole label in edit mode, with the view rectangle given (or as it
// stands), turned into DIB chunks.
int CommandInterpreter::RenderLabel(const RECT* viewRect, RequestReply& reply) {
    CommandShell& shell = *host_.shell;
    CommandView& view = *host_.view;
    // With both two-sided flags set, a combined width of 2100 leaves a page of (2100 - 100) / 2 =
    // 1000.
    const tg::LabelSettings& s = tg::Model().settings;
    RECT labelRect{0, 0, s.width, s.height};
    // A two-sided label whose width holds both pages: one page.
    if ((s.flags & tg::kLabelTwoSided) && (s.flags & tg::kLabelWidthCombined))
        labelRect.right = (s.width - 100) / 2;
    // Mode and view rectangle belong to the shell and are changed for the render, so both are
    // remembered here and put back before the bitmap is turned into chunks.
    int savedMode = shell.Mode();
    RECT savedRect = shell.ViewRect();
    RECT rect = viewRect ? *viewRect : savedRect;
    // The rectangle of a minimised window is not used as the picture size. Three quarters of the
    // screen stand in for it: 1920 x 1080 gives 1440 x 810.
    if (!viewRect && shell.MainWindowMinimised()) {
        SIZE screen = shell.ScreenSize();
        rect = RECT{0, 0, screen.cx * 3 / 4, screen.cy * 3 / 4};
    }
    // Tested before any shell state is changed, so this return has nothing to restore. A picture
    // still held for MORE_SCREEN2DIB also survives it, because DibChunks is not reached.
    if (!BitmapSizeAllowed(rect.right - rect.left, rect.bottom - rect.top)) return 0;
    shell.SetMode(1);
    shell.SetViewRect(rect);
    view.AddRenderNesting(1);
    HBITMAP bitmap = view.RenderLabelToBitmap(labelRect);
    view.AddRenderNesting(-1);
    shell.SetViewRect(savedRect);
    shell.SetMode(savedMode);
    return DibChunks(bitmap, reply);
}

// Answers with one field per call and keeps its place in state_.fieldCursor. Kind 0 accepts each
// kind from kKindText to kKindRfid. Unlike the barcode and database enumerations, it returns 1 at
// the end as well: the client recognises the end by kEnumEnd.
int CommandInterpreter::EnumFields(int first, int kind, RequestReply& reply) {
    std::vector<tg::FieldRecord> fields = Fields();
    int found = NextField(fields, state_.fieldCursor, first, [&](const tg::FieldRecord& r) {
        return r.kind >= tg::kKindText && r.kind <= tg::kKindRfid && (kind == 0 || r.kind == kind);
    });
    reply.isBlock = true;
    if (found < 0) {
        // The extra byte is the terminating zero, which belongs to the block.
        reply.block.assign(kEnumEnd, kEnumEnd + std::strlen(kEnumEnd) + 1);
        return 1;
    }
    const tg::FieldRecord& r = fields[found];
    std::string data;
    switch (r.kind) {
    case tg::kKindText:
    case tg::kKindBarcode:
    case tg::kKindCounterText:
    case tg::kKindCounterBarcode: data = ValueText(r); break;
    case tg::kKindMultiText:
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode: data = BlockText(r.longData); break;
    case tg::kKindBitmap: {
        std::vector<std::uint8_t> dib;
        // When no picture can be had, the data stays empty and the field is still reported, with
        // size 0.
        if (host_.view->FieldPictureDib(found, dib)) data.assign(dib.begin(), dib.end());
        break;
    }
    case tg::kKindMaxiCode: {
        // A symbol number or count of 0 is reported as 1. Country and service class are padded to
        // three digits, so 840 and 1 are written as " 840 001 ", between the postal code and the
        // quoted message.
        const tg::MaxiCodeKindData& m = r.kd.maxi;
        char head[64];
        std::snprintf(head, sizeof head, "%d %d %d ", m.symbolNumber ? m.symbolNumber : 1,
                      m.symbolCount ? m.symbolCount : 1, m.mode);
        char codes[32];
        std::snprintf(codes, sizeof codes, " %03d %03d ", m.country, m.serviceClass);
        data = head + SlotText(m.postalCode, sizeof m.postalCode) + codes + Quoted(BlockText(r.longData));
        break;
    }
    case tg::kKindMagstripe: {
        const tg::MagstripeKindData& m = r.kd.stripe;
        // Nine numbers lead the data, in groups of three: the on flags of tracks 1 to 3, then
        // their formats, then their binary flags.
        for (int i = 0; i < 3; ++i) data += Decimal(m.trackOn[i]) + " ";
        for (int i = 0; i < 3; ++i) data += Decimal(m.formats[i]) + " ";
        for (int i = 0; i < 3; ++i) data += Decimal(m.binary[i]) + " ";
        data += Quoted(BlockText(r.longData));  // track 1 leads the track block
        break;
    }
    case tg::kKindRfid: data = Decimal(r.kd.rfid.hexData) + " " + Quoted(BlockText(r.longData)); break;
    default: break;
    }
    // The header ends with the byte count of the data, so a client can take data that holds
    // quotes, blanks or zero bytes, such as a DIB, by length. After the kind, a printed text field
    // in slot 3 named Price with the value 12.50 reads: 3 0 "Price" 5 12.50
    std::string head = Decimal(r.kind) + " " + Decimal(found) + " " + Decimal(r.noPrint) + " " +
                       Quoted(SlotText(r.kd.common.name, sizeof r.kd.common.name)) + " " + Decimal(data.size());
    std::string text = head;
    if (!data.empty()) text += " " + data;
    reply.block.assign(text.begin(), text.end());
    // Room for the header, one blank, the data and a closing zero: 14 and 5 bytes make 21. Without
    // data no blank was added, and the header is followed by two zeros.
    reply.block.resize(head.size() + data.size() + 2, 0);
    return 1;
}

// Steps through the printed barcode fields with a cursor of its own, so it can be mixed with the
// other enumerations. The leading "1" is joined to the name without a blank: "1Code:12345". At the
// end the text is "0" and the result is 0.
int CommandInterpreter::EnumBarcodeFields(int first, RequestReply& reply) {
    std::vector<tg::FieldRecord> fields = Fields();
    int found = NextField(fields, state_.barcodeCursor, first, [](const tg::FieldRecord& r) {
        return (r.kind == tg::kKindBarcode || r.kind == tg::kKindCounterBarcode) && r.noPrint == 0;
    });
    if (found < 0) {
        reply.text = "0";
        return 0;
    }
    const tg::FieldRecord& r = fields[found];
    reply.text = "1" + SlotText(r.kd.common.name, sizeof r.kd.common.name) + ":" + ValueText(r);
    return 1;
}

namespace {

// The database source names of a printed field fed from the database,
// joined with ","; false for any other field.
bool DatabaseNames(const tg::FieldRecord& r, std::string& names) {
    // The search in EnumDbFields passes the same string for each candidate, so what a refused
    // field left there has to go.
    names.clear();
    if (r.noPrint) return false;
    // Kept apart from names because a source with an empty name still counts, and the next name
    // still needs its comma.
    bool counts = false;
    auto add = [&](const std::string& name) {
        names += (counts ? "," : "") + name;
        counts = true;
    };
    switch (r.kind) {
    case tg::kKindText:
    case tg::kKindBarcode:
    case tg::kKindBitmap:
    case tg::kKindMultiText:
    case tg::kKindPdf417:
    case tg::kKindDataMatrix:
    case tg::kKindCodablock:
    case tg::kKindQrCode:
    case tg::kKindRfid: {
        // The marker sits in a different member for each kind. PDF417, DataMatrix, Codablock and
        // QR code share the pdf417 member, so a new kind added to this case group would be read
        // that way too unless it gets a branch.
        char marker = r.kind == tg::kKindBitmap ? static_cast<char>(r.kd.picture.marker)
                      : r.kind == tg::kKindText || r.kind == tg::kKindBarcode ? r.kd.text.marker
                      : r.kind == tg::kKindMultiText ? r.kd.multi.marker
                      : r.kind == tg::kKindRfid ? static_cast<char>(r.kd.rfid.marker)
                                                : static_cast<char>(r.kd.pdf417.marker);
        if (marker != tg::kSourceDatabase) return false;
        char name[256] = {};
        tg::GetFieldSourceName(r.kind, r.kd, name);
        add(name);
        break;
    }
    case tg::kKindMaxiCode:
        // Each of the four parts has its own marker, so one field can yield several names, or
        // none, in which case it is passed over.
        for (int p = 0; p < 4; ++p)
            if (IsLiveDbSource(r.kd.maxi.markers[p])) add(SlotText(r.kd.maxi.parts[p], sizeof r.kd.maxi.parts[p]));
        break;
    case tg::kKindMagstripe: {
        const tg::MagstripeKindData& m = r.kd.stripe;
        const std::string tracks[3] = {SlotText(m.track1, sizeof m.track1), SlotText(m.track2, sizeof m.track2),
                                       SlotText(m.track3, sizeof m.track3)};
        for (int t = 0; t < 3; ++t)
            if (IsLiveDbSource(m.markers[t])) add(tracks[t]);
        break;
    }
    default: break;
    }
    return counts;
}

}  // namespace

int CommandInterpreter::EnumDbFields(int first, RequestReply& reply) {
    // DatabaseNames serves as both test and result: the search stops at the first field it
    // accepts, so names then holds that field's sources. Two live sources give an answer such as
    // "1Name,Street".
    std::vector<tg::FieldRecord> fields = Fields();
    std::string names;
    int found = NextField(fields, state_.dbFieldCursor, first,
                          [&](const tg::FieldRecord& r) { return DatabaseNames(r, names); });
    if (found < 0) {
        reply.text = "0";
        return 0;
    }
    reply.text = "1" + names;
    return 1;
}

// The word must be one of the PRN_ words of the printer request group; the case list in Request
// sees to that. For any other word the subtraction below would give a kind the driver does not
// know.
int CommandInterpreter::PrinterRequest(const std::string& word, const char* text, RequestReply& reply) {
    CommandPrintEngine& print = *host_.print;
    DriverPrinterRequest record{};
    record.kind = static_cast<std::uint32_t>(FindRequestWord(word) - kPrnGetPrinterStatus);
    Args args(text);
    switch (record.kind) {
    case kSubLabelsPrinted:
    case kSubRemaining: {
        // The count comes back in the record, and the return value tells whether it is valid; 0 is
        // answered as "-1", which keeps a failure apart from a count of 0.
        int r = print.DrvQuery(RecordArg(&record), DQ_PRINTER_REQUEST);
        reply.text = Decimal(r ? static_cast<long long>(record.value) : -1);
        return 1;
    }
    case kSubSendCommand: {
        // Expects a number and then the command. Without the number nothing is sent and no answer
        // is made.
        int n = 0;
        if (!args.Number(n)) return 0;
        args.SkipBlanks();
        std::string command;
        const char* p = args.At();
        if (*p == '"') {
            // A quoted command runs to the next quote, or to the end of the text when there is
            // none.
            const char* end = std::strchr(p + 1, '"');
            command = end ? std::string(p + 1, end) : std::string(p + 1);
        } else {
            command = args.Word();
        }
        // The driver writes its answer into the text: it gets the room it may use.
        std::vector<char> buffer(kPrinterTextMax + 1, 0);
        // The copy stops at kPrinterTextMax, one byte short of the buffer, so the command reaches
        // the driver with a terminating zero.
        std::memcpy(buffer.data(), command.data(), std::min(command.size(), kPrinterTextMax));
        record.value = n;
        record.text = reinterpret_cast<tg::PtrWord>(buffer.data());
        record.textSize = static_cast<std::uint32_t>(buffer.size());
        int r = print.DrvQuery(RecordArg(&record), DQ_PRINTER_REQUEST);
        // The driver is told the full buffer size and may fill it, so the end is set again before
        // the buffer is read as a string.
        buffer.back() = 0;
        // The driver's text is passed on when both its result and the number sent are nonzero;
        // otherwise the answer is the result and a blank.
        reply.text = Decimal(r) + " " + ((r == 0 || n == 0) ? std::string() : std::string(buffer.data()));
        return 1;
    }
    case kSubOpenOutput: {
        // Here value carries a pointer to the port text instead of a number, so the string must
        // stay alive until the query has returned.
        std::string port = args.Word();
        record.value = reinterpret_cast<std::intptr_t>(port.c_str());
        reply.text = Decimal(print.DrvQuery(RecordArg(&record), DQ_PRINTER_REQUEST));
        return 1;
    }
    default:
        reply.text = Decimal(print.DrvQuery(RecordArg(&record), DQ_PRINTER_REQUEST));
        return 1;
    }
}

// Carries out one item. The word selects the case, text holds its arguments, and item serves the
// status test after the switch. Most cases read numbers in sequence through args, so the order of
// the reads is the order of the arguments. A result of 0 means no answer, even where some text was
// already set.
int CommandInterpreter::Request(const std::string& word, const char* item, const char* text, RequestReply& reply) {
    CommandShell& shell = *host_.shell;
    CommandPrintEngine& print = *host_.print;
    const tg::LabelSettings& settings = tg::Model().settings;
    Args args(text);
    int n = 0;
    // A port text the driver reads; it gets a buffer of its own.
    auto portQuery = [&](std::string port, int code) {
        // Copying the characters leaves out the terminating zero, so it is added; an empty port
        // becomes a single zero byte.
        std::vector<char> buffer(port.begin(), port.end());
        buffer.push_back(0);
        reply.text = Decimal(print.DrvQuery(reinterpret_cast<tg::PtrWord>(buffer.data()), code));
        return 1;
    };
    // For settings that take one number. A missing number is still answered, with "0" and result
    // 1, and changes nothing.
    auto numberAnswer = [&](auto set) {
        if (!args.Number(n)) {
            reply.text = "0";
            return 1;
        }
        set(n);
        reply.text = "1";
        return 1;
    };
    int found = FindRequestWord(word);
    switch (found) {
    case kTextLg:
        n = ParseTextLengthRequest(host_, text);
        reply.text = Decimal(n);
        return n == -1 ? 0 : 1;
    case kAdjustXPos:
    case kAdjustYPos: {
        // The position goes to the driver and comes back in the same variable. An optional second
        // number is sent first as the parameter of the adjustment; 0 counts as absent. With no
        // label open the driver is not asked, and the answer is the number from the request.
        std::int32_t v = args.NumberOr(0);
        if (shell.LabelOpen()) {
            int m = 0;
            if (args.Number(m) && m != 0) print.DrvQuery(static_cast<tg::PtrWord>(m), DQ_ADJUST_POSITION_PARAM);
            print.DrvQuery(RecordArg(&v), found == kAdjustXPos ? DQ_ADJUST_X_POSITION : DQ_ADJUST_Y_POSITION);
        }
        reply.text = Decimal(v);
        return 1;
    }
    case kIsLabChanged: reply.text = shell.LabelChanged() ? "1" : "0"; return 1;
    case kFlipLabel:
        shell.SendCommand(kCmdFlipLabel);
        reply.text = "1";
        return 1;
    case kIsCancelled: {
        // Messages waiting for the cancel window are handled before the flag is read, so a click
        // already in the queue shows in this answer.
        HWND cancel = print.PrintCancelWindow();
        if (cancel) {
            shell.SetActive(cancel);
            shell.PumpPendingMessages(cancel);
        }
        reply.text = shell.Mode() == 2 ? "2" : (print.PrintCancelled() ? "1" : "0");
        // The window is asked for again because pumping messages may have closed it. While it
        // exists the flag is kept and reported again; once it is gone, this answer is the last to
        // report the cancellation.
        if (!print.PrintCancelWindow()) print.SetPrintCancelled(false);
        return 1;
    }
    case kGetPrintCount: reply.text = Decimal(print.PrintedLabelCount()); return 1;
    case kCheckIdle: reply.text = shell.CommandNestingDepth() ? "0" : "1"; return 1;
    case kRefresh: {
        // Read before the redraw is posted, so that any repaint from then on changes the number
        // and ends the wait.
        unsigned before = shell.RepaintCount();
        shell.PostCommand(kCmdRedraw, 0);
        DWORD start = shell.TickCount();
        for (;;) {
            shell.PumpPendingMessages(print.PrintCancelWindow());
            // Unsigned subtraction survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10
            // gives 32.
            DWORD spent = shell.TickCount() - start;
            if (shell.RepaintCount() != before || spent >= kRefreshWaitMs) break;
            // Waits for the rest of the time limit: after 1200 ms at most 3800 ms more. The test
            // above guarantees that the rest is greater than 0. Running out of time gives the same
            // answer "1" as a repaint.
            shell.WaitForMessages(kRefreshWaitMs - spent);
        }
        reply.text = "1";
        return 1;
    }
    case kLabel:
        shell.OpenLabelRequest(args.Rest());
        shell.LoadLabelAndRefresh();
        reply.text = "1";
        return 1;
    case kSetYPos:
    case kSetXPos: {
        // Only SETYPOS takes a "," between the field and the position.
        std::string field = Upper(found == kSetYPos ? args.WordUntil(',') : args.Word());
        if (found == kSetYPos) args.Skip(',');
        // A position that cannot be read returns 0 with no text, while a move that was refused is
        // answered with "0".
        if (!args.Number(n)) return 0;
        reply.text = DdeMoveField(host_, field, n, found == kSetYPos ? 1 : 0) ? "1" : "0";
        return 1;
    }
    case kSpeedRange: return Range(DQ_SPEED_RANGE, DQ_SPEED_CHECK, reply);
    case kDensityRange: return Range(DQ_DENSITY_RANGE, DQ_DENSITY_CHECK, reply);
    case kPrnStatProperty:
        // Taken before the optional change, so the answer is the old value and a client can
        // restore it later.
        reply.text = Decimal(shell.PrintStatusClickProperty());
        if (args.Number(n)) shell.SetPrintStatusClickProperty(n);
        return 1;
    case kGetAlarm:
        // The label's printer is selected before its port is read. The XGETALARM form takes the
        // port from the request and leaves the selection alone.
        shell.SelectPrinterForLabel();
        return portQuery(shell.CurrentPrinterPort(), DQ_GET_ALARM);
    case kXGetAlarm: return portQuery(args.Rest(), DQ_GET_ALARM);
    case kExpandDate: {
        std::string t = args.Rest();
        tg::ExpandDateCodes(t);
        reply.text = t;
        return 1;
    }
    case kGetRibbonLength:
        shell.SelectPrinterForLabel();
        return portQuery(shell.CurrentPrinterPort(), DQ_GET_RIBBON_LENGTH);
    case kXGetRibbonLength: return portQuery(args.Rest(), DQ_GET_RIBBON_LENGTH);
    case kGetMaxRibbonLength: return portQuery(shell.CurrentPrinterPort(), DQ_GET_MAX_RIBBON_LENGTH);
    case kXGetMaxRibbonLength: return portQuery(args.Rest(), DQ_GET_MAX_RIBBON_LENGTH);
    case kGetDotsPr10mm: {
        if (!shell.LabelOpen()) {
            reply.text = "0 0";
            return 1;
        }
        // Sends a square of 10 mm through both conversions, first to printer units and then, in
        // place, to device dots. At 8 dots per millimetre the answer is "80 80".
        RECT in{0, 0, kDotsProbe, kDotsProbe}, out{};
        print.DrvActualToPrinter(&out, &in);
        print.DrvQuery(RecordArg(&out), DQ_RECT_TO_DEVICE);
        reply.text = Decimal(out.right) + " " + Decimal(out.bottom);
        return 1;
    }
    case kPrnGetMaxLabelLength: reply.text = Decimal(print.DrvGetPrintMaxHeight()); return 1;
    case kPrnGetMaxLabelWidth: reply.text = Decimal(print.DrvGetPrintMaxWidth()); return 1;
    case kGetLabelLength: reply.text = Decimal(static_cast<std::int16_t>(settings.height)); return 1;
    case kGetLabelWidth: reply.text = Decimal(settings.width); return 1;
    case kGetLabelConfigIndex: {
        shell.SelectPrinterForLabel();
        int slot = shell.CurrentPrinterSlot();
        // A slot outside 0 to 32 is answered as 0, which a client cannot tell from slot 0.
        reply.text = Decimal(slot >= 0 && slot <= kMaxConfigSlot ? slot : 0);
        return 1;
    }
    case kGetLabelName: reply.text = shell.LabelFileName(); return 1;
    case kMenuCmd:
        if (!args.Number(n) || !MenuCommandAllowed(n)) return 0;
        shell.SendCommand(n);
        return 1;
    case kFillPrintModeCombo: {
        std::vector<std::string> modes;
        int r = print.FillPrintModes(shell.MainWindow(), modes);
        reply.text = r ? "1" : "0";
        // The modes follow the success digit, each after a carriage return, as in
        // "1\rFirst\rSecond". The result is that of the engine, so on failure the "0" comes with
        // result 0.
        for (const auto& m : modes) reply.text += "\r" + m;
        return r;
    }
    case kExScreen2Dib: {
        int w = 0, h = 0;
        // The width ends at the comma and is parsed on its own, as in "640,480"; the height
        // follows as an ordinary number.
        std::string first = args.WordUntil(',');
        args.Skip(',');
        if (!ParseNumber(first, w) || !args.Number(h) || !BitmapSizeAllowed(w, h)) return 0;
        RECT rect{0, 0, w, h};
        return RenderLabel(&rect, reply);
    }
    case kScreen2Dib: return RenderLabel(nullptr, reply);
    case kGetLabelObject: {
        int index = 0, w = 0, h = 0, colour = 0;
        // Four numbers are needed: field index, width, height and colour. A negative index asks
        // for the whole label, where the colour is read but not used.
        if (!args.Number(index) || !args.Number(w) || !args.Number(h) || !args.Number(colour)) return 0;
        if (!BitmapSizeAllowed(w, h)) return 0;
        if (index < 0) {
            RECT rect{0, 0, w, h};
            return RenderLabel(&rect, reply);
        }
        int savedMode = shell.Mode();
        shell.SetMode(1);
        host_.view->AddRenderNesting(1);
        HBITMAP bitmap = host_.view->RenderFieldToBitmap(index, RECT{0, 0, w, h}, static_cast<COLORREF>(colour));
        host_.view->AddRenderNesting(-1);
        shell.SetMode(savedMode);
        return DibChunks(bitmap, reply);
    }
    case kMoreScreen2Dib: return MoreDib(reply);
    case kEnumFields: {
        int kind = 0;
        if (!args.Number(n) || !args.Number(kind)) return 0;
        return EnumFields(n, kind, reply);
    }
    case kSetDbFieldName: {
        std::string field = args.Word();
        reply.text = DdeSetFieldDbName(host_, field, args.Rest()) ? "1" : "0";
        return 1;
    }
    case kEnumBarFields:
        if (!args.Number(n)) return 0;
        return EnumBarcodeFields(n, reply);
    case kEnumDbFieldNames:
        if (!args.Number(n)) return 0;
        return EnumDbFields(n, reply);
    case kEnumConfigData:
        if (!args.Number(n)) return 0;
        // The shell writes the text itself, and its result is passed on unchanged.
        return shell.EnumPrintersText3(reply.text, n);
    case kExEnumConfigData:
        if (!args.Number(n)) return 0;
        return shell.EnumPrintersText4(reply.text, n);
    case kGetColorTable: {
        // The driver fills in a pointer to its own table of three bytes per colour. The table is
        // copied into the reply here and not released.
        tg::PtrWord table = 0;
        int count = shell.LabelOpen() ? print.DrvQuery(RecordArg(&table), DQ_COLOR_TABLE) : 0;
        const auto* rgb = reinterpret_cast<const std::uint8_t*>(table);
        if (count <= 0 || !rgb) count = 0;
        // Without a usable table the reply still holds one entry, which stays zero, so the block
        // is never shorter than 8 bytes.
        std::uint32_t entries = count ? static_cast<std::uint32_t>(count) : 1;
        reply.block.assign(4 + 4 * static_cast<std::size_t>(entries), 0);
        std::memcpy(reply.block.data(), &entries, 4);
        for (int i = 0; i < count; ++i) {
            // Red goes into the lowest byte, as in a COLORREF: the bytes 255, 128, 0 give
            // 0x000080FF. Each entry takes four bytes after the leading count, so two colours make
            // a block of 12.
            std::uint32_t colour = rgb[3 * i] | rgb[3 * i + 1] << 8 | rgb[3 * i + 2] << 16;
            std::memcpy(reply.block.data() + 4 + 4 * static_cast<std::size_t>(i), &colour, 4);
        }
        reply.isBlock = true;
        return 1;
    }
    case kEditField:
        reply.text = "0";
        if (!args.Number(n)) return 0;
        // Posted and not sent, so the answer goes out without waiting for the edit command to run.
        shell.PostCommand(kCmdEditField, n);
        return 1;
    case kGetLabelPort: reply.text = shell.CurrentPrinterPort(); return 1;
    case kGetLabelDriver: reply.text = shell.CurrentPrinterDriver(); return 1;
    case kPatchData: {
        std::string field = args.Word();
        reply.text = DdeSetFieldData(host_, field, args.Rest()) ? "1" : "0";
        return 1;
    }
    case kNoDbErrorMsg:
        // A missing number counts as 0 and turns the messages back on.
        print.SetNoDbErrorMessages(args.Number(n) && n != 0);
        reply.text = "1";
        return 1;
    case kResetErrors:
        print.SetPrintedLabelCount(0);
        print.SetPrintCancelled(false);
        reply.text = "0";
        return 1;
    case kPrnGetPrinterStatus:
    case kPrnPausePrinter:
    case kPrnRestartPrinter:
    case kPrnGetLabelsPrinted:
    case kPrnGetRemainingLabelsToPrint:
    case kPrnResetPrinter:
    case kPrnResetAlarm:
    case kPrnResetPreAlarm:
    case kPrnMobileCutLabel:
    case kPrnCutLabel:
    case kPrnMessureLabelLength:
    case kPrnCalibratePhotocell:
    case kPrnSendCommandToPrinter:
    // The word is handed on because PrinterRequest derives the driver's request kind from it.
    case kPrnOpenOutputDevice: return PrinterRequest(word, text, reply);
    case kGetPrintHeadPos: reply.text = Decimal(print.GetSheetSkipCount()); return 1;
    case kSetPrintHeadPos: return numberAnswer([&](int v) { print.SetSheetSkipCount(v); });
    case kSetStartSubLabel: return numberAnswer([&](int v) { print.SetSheetStartOffset(v); });
    case kGetStartSubLabel: reply.text = Decimal(print.GetSheetStartOffset()); return 1;
    case kDisablePageFlushEject: return numberAnswer([&](int v) { print.SetSheetOption(v ? 1 : 0); });
    case kMfCheckSupport: reply.text = Decimal(OutputGroupCall(kGroupCheck, {})); return 1;
    // The temporary string made from the rest of the text lives until the end of the full
    // expression, which covers the driver call that reads it.
    case kMfCreateGroup: reply.text = Decimal(OutputGroupCall(kGroupCreate, args.Rest())); return 1;
    case kMfCloseGroup: reply.text = Decimal(OutputGroupCall(kGroupClose, {})); return 1;
    case kMfAbortGroup: reply.text = Decimal(OutputGroupCall(kGroupAbort, {})); return 1;
    case kShowHide:
        // The answer is the visibility before the change; showing or hiding
        // the window aborts no output group.
        reply.text = shell.MainWindowVisible() ? "1" : "2";
        // Without a number the window stays as it is and the result is 0, although the text
        // already holds the visibility.
        if (!args.Number(n)) return 0;
        shell.ShowOrHideMainWindow(n != 0);
        return 1;
    case kColumnExtraOffset: {
        int key = 0;
        if (!args.Number(key)) return 0;
        // The key is cut to 8 bits and the offset to 16, so a key of 257 arrives as 1. A missing
        // offset is set as 0.
        print.SetBatchKey(static_cast<std::uint8_t>(key), static_cast<std::uint16_t>(args.NumberOr(0)));
        return 1;
    }
    default: break;
    }
    // Reached when the word is not in the list. The whole item must match, so text after PRNSTAT
    // prevents it.
    if (std::strcmp(item, kStatusItem) == 0) {
        // Asking for the status also switches remote control on, so this item is not a pure read.
        shell.SetRemoteControl(true);
        reply.text = print.PrintBusy() || shell.LabelLoading() ? "BUSY" : "READY";
        return 1;
    }
    // An unknown item ends here with an empty reply.
    return 0;
}

}  // namespace tgcmd
