// What the print run's files share: field record offsets they read, small
// readers and the field table walk.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "tg_gs1.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_print_run.h"
#include "tg_references.h"
#include "tg_refresh.h"
#include "tg_text_style.h"

namespace tgprint {

// Counter words: text counters from KindData 181, barcode counters from 189.
constexpr std::size_t kTextCounterWords = 181;
constexpr std::size_t kBarcodeCounterWords = 189;
constexpr std::size_t kCounterRepeat = 0;
constexpr std::size_t kCounterMode = 2;
constexpr std::size_t kCounterStep = 6;
constexpr std::size_t kCounterDirection = 8;

// Flags byte of texts and barcodes (KindData 14).
constexpr std::uint8_t kTextInverseFlag = 0x01;
constexpr std::uint8_t kTextNoLeadingZeros = 0x02;
constexpr std::uint8_t kTextFixedSize = 0x04;
constexpr std::uint8_t kFieldVariable = 0x40;  // the data changes per label
// Text attributes (KindData 200) and the record's font override byte.
constexpr std::uint8_t kTextMirrored = 0x40;
constexpr std::uint8_t kWindowsFontOverride = 0x01;
// Barcode option byte (KindData 208).
constexpr std::uint8_t kBarAiCheckDigits = 0x02;
constexpr std::uint8_t kBarSecondMsiCheck = 0x04;
// Shapes: line width (KindData 15), the extra word (KindData 17) and the colour (KindData 23).
constexpr std::size_t kShapeLineWidth = 15;
constexpr std::size_t kShapeExtra = 17;
constexpr std::size_t kShapeColour = 23;
// Colour index bytes of pictures and bitmaps (KindData 111) and multi-line texts (18).
constexpr std::size_t kPictureColour = 111;
constexpr std::uint8_t kPictureMirrored = 0x40;  // picture flags (KindData 148)
constexpr std::size_t kMultiColour = 18;
// Circles: flags (bit 0x10 filled), word 17, line and fill colour 19 and 20.
constexpr std::uint8_t kCircleFilled = 0x10;
constexpr std::size_t kCircleWord = 17;
constexpr std::size_t kCircleLineColour = 19;
constexpr std::size_t kCircleFillColour = 20;
// Counter flag bytes (text KindData 197, barcode 201): reset by the schedule.
constexpr std::uint8_t kCounterResetScheduled = 0x04;
// Two-sided labels and continuous stock (LabelSettings flags).
constexpr std::uint8_t kLabelContinuous = 0x01;

inline std::uint16_t ReadU16(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A fixed-size text slot as a string (up to its first NUL).
template <std::size_t N>
std::string Slot(const char (&slot)[N]) {
    return std::string(slot, strnlen(slot, N));
}
template <std::size_t N>
void SetSlot(char (&slot)[N], const std::string& text) {
    std::memset(slot, 0, N);
    std::memcpy(slot, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

struct CounterWords {
    int repeat = 0, mode = 0, step = 0, direction = 0, labelNumber = 0;
};
CounterWords CounterWordsOf(const tg::FieldRecord& f);

// Runs fn with a counter's value replaced by value, then puts the stored
// value back.
template <class Fn>
void WithCounterValue(int index, const std::string& value, Fn fn) {
    tg::FieldRecord& f = tg::Model().tablePtr[index];
    char* slot = f.kind == tg::kKindCounterText ? f.kd.text.value : f.kd.barcode.value;
    char saved[sizeof f.kd.text.value];
    std::memcpy(saved, slot, sizeof saved);
    std::memset(slot, 0, sizeof saved);
    std::memcpy(slot, value.data(), value.size() < sizeof saved - 1 ? value.size() : sizeof saved - 1);
    fn();
    tg::FieldRecord& again = tg::Model().tablePtr[index];
    std::memcpy(again.kind == tg::kKindCounterText ? again.kd.text.value : again.kd.barcode.value, saved,
                sizeof saved);
}

inline int Query(int value, int code) { return DrvQuery(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(value)), code); }
template <class T>
int QueryPtr(T* value, int code) {
    return DrvQuery(reinterpret_cast<tg::PtrWord>(value), code);
}

// Every value character under a counter placeholder of the mask becomes '0'.
void ZeroCounterDigits(char* value, const std::string& mask);
// Appends source to target and deletes source; a failure is reported and
// source kept. false on failure.
bool AppendPrintFile(const char* target, const char* source);
// A new empty file in the user's temporary folder; "" when none.
std::string NewTemporaryPrintFile();
int OutputCallTotalForRun();

// A query for a field: nothing is sent for a field whose printing is off.
int FieldCall(int value, int code, const tg::FieldRecord& f);

// The run's own progress and pump: the same, shown and pumped at most
// every few milliseconds.
void ShowRunProgress(HWND dialog, int done, int total, int copies, int sets);
void StepRunProgress(HWND dialog, int n);
void PumpMessagesSoon();

// Symbols: natively or as bitmaps; the MaxiCode text of pBarCode.
void PrintSymbolField(const tg::FieldRecord& f, const RECT& rect);
// A field whose data its barcode or symbol cannot hold is named, the driver
// drops the label it has begun (as the Cancel button has it do), and
// nothing more of the run is printed.
void StopRunOnRefusedField(const tg::FieldRecord& f);
// Forgets the encoder's verdicts on symbol data: each run judges afresh.
void ForgetSymbolFits();
// A two-dimensional symbol goes as Tagdesk's bitmap: so marked, or the
// driver has no command of its own for it.
bool SymbolPrintsAsBitmap(const tg::FieldRecord& f);
// A linear barcode goes as Tagdesk's bitmap: so marked, or of a type the
// driver has no command for (GS1 DataBar always, Pharmacode unless the
// driver's capabilities offer it).
bool BarcodePrintsAsBitmap(const tg::BarcodeKindData& b);
std::string MaxiCodeText(const tg::MaxiCodeKindData& m, const std::string& data);

constexpr int kLabelRealSize = 140;  // the view mode of label units at real size
// A memory context under the label mapping, for measuring.
class MeasureContext {
public:
    MeasureContext() : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_) tg::TextMeasureServices().SetLabelMapping(dc_, kLabelRealSize);
    }
    ~MeasureContext() {
        if (dc_) DeleteDC(dc_);
    }
    MeasureContext(const MeasureContext&) = delete;
    MeasureContext& operator=(const MeasureContext&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// A line of text in label units: a printer font measured by the driver, a
// Windows font through GDI on dc.
SIZE MeasureFieldText(HDC dc, int font, int width, int height, int style, const std::string& text, int spacing,
                      int rotation, const std::string& face);

// The origin of the label being drawn on the page, in dots.
POINT CurrentLabelOrigin();

// Label units to dots through the driver.
RECT ToDots(const RECT& r);
int XToDots(int x);
int YToDots(int y);

// The fields' value and mask texts (texts, barcodes and their counters).
std::string FieldValue(const tg::FieldRecord& f);
std::string FieldMask(const tg::FieldRecord& f);
// The installed face a field's stored 12-byte font name stands for.
std::string WindowsFace(const tg::FieldRecord& f);
char FieldMarker(const tg::FieldRecord& f);
bool IsDisabled(const tg::FieldRecord& f);
// A magnetic stripe with an enabled track from a database, or an RFID field
// fed from one (a frozen track or marker is not).
bool StripeOrRfidFromDatabase(const tg::FieldRecord& f);
// A magnetic stripe or RFID field this run cannot print: the driver writes
// no stripes, or no transponders.
bool StripeOrRfidUnprintable(const tg::FieldRecord& f);
// The current record's data of a database-fed stripe or RFID field put into
// its data block, each value cut to what its track or transponder takes;
// false when a value could not be fetched (the operator was told).
bool FetchStripeOrRfidData(tg::FieldRecord& f);

// A field whose data comes from other fields: its value made for this
// label, with the variable, mask and check digit queries its link asks
// for; true when it was resolved as linked (its own mask is not sent).
bool ResolveLinkedField(int index, std::string& text);
// Whether a field of the label takes data from other fields: without one a
// counter's value for a label has nobody to reach.
bool LabelHasLinkedFields();

// A job of the sheet page standing in for the label (flag as a batch's).
void RunSheetJob(const std::string& output, const std::string& label, int charTable, const std::string& options,
                 const tg::LabelSettings& layout, int quantity, int flag);

// SSCC numbering of the analysis's SSCC field. Start and each step answer
// false when the serial no longer fits its length: the run stops there.
struct SsccPassState {
    tg::SsccSaved saved;
    std::string value;
    bool kept = false;
};
bool IsSsccBarcodeField(int index);
bool StartSsccNumbering();
bool StepSsccForNextLabel();
SsccPassState SaveSsccForPasses();
void RestoreSsccForPass(const SsccPassState& state);
void FinishSsccNumbering();  // the serial of the next label, kept in label.ini
void ShowNextSscc();         // after the run: the field shows that serial

}  // namespace tgprint
