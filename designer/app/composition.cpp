#include "composition.h"

#include "tg_data_links.h"

#include "tg_symbol_dialogs.h"

#include <cstdio>
#include <cstring>

#include "tg_app_state.h"
#include "tg_barcode_rules.h"
#include "tg_barcode_render.h"
#include "tg_clock.h"
#include "tg_codablock.h"
#include "tg_gs1.h"
#include "tg_structured_data.h"
#include "tg_counters.h"
#include "tg_dialog_services.h"
#include "tg_file_commands.h"
#include "tg_print_job.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_dither.h"
#include "tg_picture_readers.h"
#include "tg_twain.h"
#include "tg_print_log.h"
#include "tg_print_run.h"
#include "tg_value_dialogs.h"
#include "tg_router.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_view.h"

namespace tagdesk {

tg::LabelPrinterInfo ModelLabelPrinter::CurrentLabel() {
    const tg::LabelSettings& s = tg::Model().settings;
    tg::LabelPrinterInfo info;
    info.labelOpen = tg::Doc().labelOpen;
    info.driverName.assign(s.driverName, strnlen(s.driverName, sizeof s.driverName));
    info.storedSlot = s.printerIndex;
    return info;
}

namespace {

// The module name of the bound driver ("LTESTORD"), empty when none is bound.
std::string BoundDriverModule() {
    const tgprint::DriverBinding& b = tgprint::Binding();
    if (!b.module) return {};
    std::string file = b.boundPath.substr(b.boundPath.find_last_of("\\/") + 1);
    return tg::DriverModuleName(file.substr(0, file.find('.')));
}

// For tests only: TAGMARO_FIXED_CLOCK=YYYY-MM-DDTHH:MM:SS pins the clock
// that dates, shifts and counters read to that moment. Without it (or
// with a moment that does not read) the system clock serves.
void PinClockForTests() {
    char text[32] = {};
    const DWORD n = GetEnvironmentVariableA("TAGMARO_FIXED_CLOCK", text, sizeof text);
    if (n == 0 || n >= sizeof text) return;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char end = 0;
    if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &end) != 6) return;
    if (y < 1980 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return;
    tg::SetFixedClock(y, mo, d, h, mi, s);
}

}  // namespace

// A label that names no printer, or one that cannot be loaded, keeps the
// bound one; so does a printer another program or the operator chose.
void ShellPrinterChoice::SelectLabelPrinter() {
    if (PrinterChosenExplicitly()) return;
    const tg::LabelSettings& s = tg::Model().settings;
    const std::string name(s.driverName, strnlen(s.driverName, sizeof s.driverName));
    const std::string bound = BoundDriverModule();
    if (name.empty() || tg::DriverModuleName(name) == bound) return;
    const std::string previous = tgprint::Binding().boundPath;
    if (tgprint::LoadPrinterDriverByName(name.c_str())) {
        tg::UpdateDriverCapabilities();
        return;
    }
    if (!tgprint::Binding().module && !bound.empty()) tgprint::LoadPrinterDriverByName(previous.c_str());
}
void ShellPrinterChoice::SendLabelSizesToDriver() { tgprint::SendLabelSizesToDriver(tg::Model().settings); }
// A label read anew starts without the column offsets of sheet pages.
void ShellPrinterChoice::ClearBatchKeys() { tgprint::ClearColumnExtraOffsets(); }
bool ShellPrinterChoice::PrinterChosenExplicitly() { return tg::App().print.explicitChoice != 0; }
// Slot 0 also means "not chosen yet": the label's own printer is looked for anew.
void ShellPrinterChoice::ResetPrinterChoice() { tg::App().print.currentSlot = 0; }
void ShellPrinterChoice::SelectPrinterForLabel() { tg::SelectPrinterForLabel(); }
void ShellPrinterChoice::RefreshPrinterSelection() { tg::RefreshPrinterSelection(); }
bool ShellPrinterChoice::TableInPrintOrder() { return tg::App().numbered && !tg::App().designOrder; }
void ShellPrinterChoice::SortFields(bool designOrder) {
    if (designOrder) tg::SortFieldsToDesignOrder();
    else tg::SortFieldsToPrintOrder();
}

void ValueEngineContent::LoadCounters() { tg::LoadCountersFromFile(); }
void ValueEngineContent::RefreshAfterLoad() { tg::RefreshAfterOpen(); }
void ValueEngineContent::InitDataMatrixParams(tg::KindData& dataMatrix, HGLOBAL) {
    tg::InitDataMatrixParams(dataMatrix);
}

// An SSCC field shows the installation's current serial.
void ValueEngineContent::RefreshBarcodeOnLoad(tg::FieldRecord& rec) {
    tg::BarcodeKindData& b = rec.kd.barcode;
    if (rec.kind != tg::kKindBarcode || b.barType != tg::kBarAiEan128) return;
    std::string value(b.value, strnlen(b.value, sizeof b.value));
    if (tg::FindAiField(value, "00") < 0) return;
    tg::CurrentSscc(value);
    std::memset(b.value, 0, sizeof b.value);
    std::memcpy(b.value, value.data(), std::min(value.size(), sizeof b.value - 1));
}

void ValueEngineContent::SetHibcVariableParts(int index, std::uint8_t flags, std::uint8_t eanUcc) {
    tg::SetHibcVariableParts(index, flags, eanUcc != 0);
}

void ValueEngineRefresh::RefreshVariableFieldsForced(int printing) { tg::RefreshVariableFieldsForced(printing); }

void PrintBarcodeLayout::SetCurrentBarcode(const tg::KindData& kd) {
    current_ = kd;
    tg::SetCurrentBarcodeField(&current_);
}
int PrintBarcodeLayout::DrawingType(int barType) { return tg::BarTypeToDriverType(barType); }
int PrintBarcodeLayout::CalcBarcodeWidth(const tg::KindData& kd, const std::string& content, int rotation) {
    const tg::BarcodeKindData& b = kd.barcode;
    return tg::CalcBarcodeWidth(tg::BarTypeToDriverType(b.barType), b.ratio, b.moduleWidth,
                                static_cast<int>(content.size()), content, b.asBitmap, kd, rotation);
}
int PrintBarcodeLayout::BarcodeContentLength(int barType, const std::string& mask, int options) {
    return tg::BarcodeContentLength(barType, mask, options);
}
char PrintBarcodeLayout::CalcCheckDigit(int barType, int flags, const std::string& content) {
    return tg::CalcCheckDigit(barType, flags, content);
}
int PrintBarcodeLayout::BarTypeFlags(const tg::KindData& kd) { return static_cast<int>(tg::BarTypeFlags(kd.barcode)); }
void PrintBarcodeLayout::PadBarcodeContent(std::string& content, int drawingType, int fixedLength, int typeFlags,
                                           const std::string& mask) {
    tg::PadBarcodeContent(content, drawingType, fixedLength, typeFlags, mask);
}

int BoundViewDriver::Query(tg::PtrWord value, int code) { return tgprint::DrvQuery(value, code); }
std::uint32_t BoundViewDriver::Capabilities() { return tgprint::DrvGetCapabilities(); }
int BoundViewDriver::ActualToPrinter(RECT* out, const RECT* in) {
    // Without a driver the rectangle stays in label units.
    *out = *in;
    return tgprint::DrvActualToPrinter(out, in);
}
int BoundViewDriver::PrinterToActual(RECT* out, const RECT* in) {
    *out = *in;
    return tgprint::DrvPrinterToActual(out, in);
}
void BoundViewDriver::AnnounceField(const std::uint8_t* kindData) {
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(kindData), DQ_SET_FIELD);
    tgprint::SetCurrentFieldBlock(kindData);
}
const std::uint8_t* BoundViewDriver::AnnouncedField() { return tgprint::Binding().fieldBlock; }
int BoundViewDriver::DrawingType(int type) { return tgprint::BarTypeToDriverType(type); }
void BoundViewDriver::SendFieldPrintSide(int index) { tgprint::SetFieldPrintSide(index); }

bool EncoderSymbolSizes::SymbolSize(const tg::FieldRecord& r, const std::string& data, SIZE& size) {
    return EncodedSymbolSize(r, data, size);
}

bool EncoderSymbolSizes::MaxiCodeSize(const tg::FieldRecord& r, const std::string& postalCode, int country,
                                      int serviceClass, const std::string& data, SIZE& size) {
    const tg::MaxiCodeKindData& m = r.kd.maxi;
    tg::GetMaxiCodeSize(&size, m.symbolNumber, m.symbolCount, m.mode, postalCode.c_str(), country, serviceClass,
                        data.c_str(), m.primary);
    return size.cx > 0 && size.cy > 0;
}

int PrintViewDriver::Query(tg::PtrWord value, int code) { return tgprint::DrvQuery(value, code); }
std::uint32_t PrintViewDriver::Capabilities() { return tgprint::DrvGetCapabilities(); }
int PrintViewDriver::PrintMaxWidth() { return tgprint::DrvGetPrintMaxWidth(); }
int PrintViewDriver::PrintMaxHeight() { return tgprint::DrvGetPrintMaxHeight(); }
void PrintViewDriver::PrinterToActual(RECT* out, const RECT* in) {
    // Without a driver the rectangle stays as it is.
    *out = *in;
    tgprint::DrvPrinterToActual(out, in);
}
void PrintViewDriver::PrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) {
    *x = rect->left;
    *y = rect->top;
    tgprint::DrvGetPrintOrigin(lines, rotation, rect, x, y);
}
HFONT PrintViewDriver::FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) {
    return tgprint::DrvFieldFont(hdc, 0, font, width, height, style, rotation, spacing);
}
void PrintViewDriver::SetFieldPrintSide(const tg::FieldRecord& record) { tgprint::SetFieldPrintSide(record); }

void TagdeskViewPort::PaintPrintModeView(HDC hdc) { tg::PaintPrintModeView(hdc); }
void TagdeskViewPort::LoadPictureLibraries() {
    tg::LoadImagrel();
    // Without dither.dll the built-in dither serves: no message, nothing lost.
    tg::LoadDitherLibrary();
    const std::string dir = tg::Program().programDir;
    twain_ = tg::TwainLoad((dir + (dir.empty() || dir.back() == '\\' ? "" : "\\") + tg::kTwainLibraryFile).c_str());
}
void TagdeskViewPort::UnloadPictureLibraries() {
    tg::UnloadImagrel();
    tg::UnloadDitherLibrary();
    tg::TwainUnload(twain_);
    twain_ = nullptr;
}

Composition::Composition() {
    PinClockForTests();
    tgprint::SetPrintHost(&printHost_);
    // One print seam for everyone who asks the driver.
    tg::SetModelPrint(&print_);
    tg::SetUnitsPrintServices(&print_);
    tg::SetDialogPrint(&print_);
    // The value engine works on the model's table; the model's formulas are the value engine's.
    tg::SetFieldTable(&fieldTable_);
    tg::SetModelFormulas(&formulas_);
    tg::SetLabelPrinterSource(&labelPrinter_);
    tg::SetFilesPrint(&printerChoice_);
    tg::SetFilesContent(&content_);
    // The SSCC serials of the program directory's label.ini, numbered from
    // zero labels.
    tg::ResetSsccCounter();
    // The shell is the neighbour of the model, the label files, the dialogs
    // and the value engine: its message box, texts, caption and settings.
    tg::SetModelShell(&modelShell_);
    tg::SetFilesShell(&filesShell_);
    tg::SetDialogShell(&dialogShell_);
    tg::SetSheetDatabase(&sheetDatabase_);
    tg::SetServerLinks(&serverLinks_);
    tg::SetDateSettingsSource({"", "", &languageTexts_});
    tg::SetValueSettings(&valueSettings_);
    tg::SetLogFieldSource(&logFields_);
    tg::SetCounterFileReport(&counterReport_);
    tg::SetCounterFieldServices(&counterServices_);
    // The variable-field refresh: its messages and the barcode drawing types.
    tg::SetRefreshShell(&refreshShell_);
    tg::SetReferenceServices(&references_);
    tg::SetTemplateFieldServices(&templateFields_);
    tg::SetRefreshPrintRun(&commandServer_.RefreshSwitches());
    // The database links of the refresh and the print run, over the command
    // server's server links.
    tg::SetDataLinks(&tgprint::JobDataLinks());
    tg::SetBarcodeLayout(&barcodeLayout_);
    // The view's bitmaps: the bound driver, and the symbol sizes of the refresh.
    tg::SetViewDriver(&bitmapsDriver_);
    tg::SetSymbolFields(&symbolSizes_);
    tg::SetFieldDialogPort(&pictureDialogs_);
    tg::SetBarcodeDialogHost(&barcodeDialogHost_);
    // The frame around the file commands.
    tg::SetFileCommandShell(&tg::FrameFileCommands());
    // The shell's button calls reach the Tools toolbars and the own ones.
    tg::SetToolbarItems(&toolbars_);
    // The label set-up sheet, opened by New label and Modify format.
    tgprint::SetSetupSheetShell(&setupSheet_);
    // The print engine's run behind the Print command.
    tgprint::SetPrintRunShell(&printRunShell_);
    tgprint::SetBitmapSource(&printBitmaps_);
    tg::SetPrintRun(&printRun_);
    tgprint::SetDataEntryShell(&dataEntry_);
    tgprint::SetStructuredEntries(&structuredEntries_);
    // The label view paints the main window, and the command server (DDE
    // service and pipe) is started and stopped by the shell.
    tgview::SetViewDriver(&viewDriver_);
    tgview::SetFieldArtPainter(&fieldArt_);
    tgview::SetFreeAngleTextPainter(&freeTexts_);
    // The label files turn the label back around a save.
    tg::SetFilesView(&labelFiles_);
    // The model turns a poked picture through the view's raster turn.
    tg::SetModelView(&modelView_);
    tg::SetTextBitmapPainter(&textBitmaps_);
    tg::ShellPorts ports;
    ports.view = &viewPort_;
    ports.server = &commandServer_;
    ports.refresh = &refreshPort_;
    ports.print = &setupPort_;
    tg::SetShellPorts(ports);
    // The text field dialogs and the edit commands that open them.
    tg::SetTextDialogShell(&textDialogShell_);
    tg::SetFieldLayout(&textLayout_);
    // The settings code reaches the view and the own toolbars; the counter
    // commands the print analysis and the numbering dialog.
    tg::SetSettingsView(&settingsView_);
    tg::SetCounterInfoPort(&counterInfo_);
}

Composition::~Composition() {
    // The driver may call back until it is unloaded: the host outlives it.
    tgprint::UnloadPrinterDriver();
    tg::SetCounterInfoPort(nullptr);
    tg::SetSettingsView(nullptr);
    tg::SetToolbarItems(nullptr);
    tg::SetPrintRun(nullptr);
    tgprint::SetStructuredEntries(nullptr);
    tgprint::SetDataEntryShell(nullptr);
    tgprint::SetBitmapSource(nullptr);
    tgprint::SetPrintRunShell(nullptr);
    tgprint::ResetRunState();
    tg::SetSymbolFields(nullptr);
    tg::SetViewDriver(nullptr);
    tg::SetShellPorts({});
    tg::SetFilesView(nullptr);
    tg::SetModelView(nullptr);
    tg::SetTextBitmapPainter(nullptr);
    tgview::SetFreeAngleTextPainter(nullptr);
    tgview::SetFieldArtPainter(nullptr);
    tgview::SetViewDriver(nullptr);
    tg::SetFieldLayout(nullptr);
    tg::SetTextDialogShell(nullptr);
    tgprint::SetSetupSheetShell(nullptr);
    tg::SetFileCommandShell(nullptr);
    tg::SetFieldDialogPort(nullptr);
    tg::SetBarcodeDialogHost(nullptr);
    tg::SetBarcodeLayout(nullptr);
    tg::SetTemplateFieldServices(nullptr);
    tg::SetReferenceServices(nullptr);
    tg::SetRefreshShell(nullptr);
    tg::SetRefreshPrintRun(nullptr);
    tg::SetDataLinks(nullptr);
    tg::SetCounterFieldServices(nullptr);
    tg::SetCounterFileReport(nullptr);
    tg::SetLogFieldSource(nullptr);
    tg::SetValueSettings(nullptr);
    tg::SetDateSettingsSource({});
    tg::SetSheetDatabase(nullptr);
    tg::SetServerLinks(nullptr);
    tg::SetDialogShell(nullptr);
    tg::SetFilesShell(nullptr);
    tg::SetModelShell(nullptr);
    tg::SetFilesContent(nullptr);
    tg::SetFilesPrint(nullptr);
    tg::SetLabelPrinterSource(nullptr);
    tg::SetModelFormulas(nullptr);
    tg::SetFieldTable(nullptr);
    tg::SetDialogPrint(nullptr);
    tg::SetUnitsPrintServices(nullptr);
    tg::SetModelPrint(nullptr);
    tgprint::SetPrintHost(nullptr);
    tg::SetClock(nullptr);
}

}  // namespace tagdesk
