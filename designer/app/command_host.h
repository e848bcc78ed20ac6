// The command server inside Tagdesk: its four collaborators answered by the
// shell's records, the label model, the value engine, the bound driver and
// the view port, and the shell's port that starts, stops and feeds it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_command.h"
#include "tg_command_host.h"
#include "command_switches.h"
#include "tg_shell_ports.h"
#include "tg_stripe_rfid_sheets.h"

namespace tagdesk {

HWND TagdeskMainWindow();

class ShellCommandShell : public tgcmd::CommandShell {
public:
    HWND MainWindow() override;
    bool LabelOpen() override;
    void SetLabelOpen(bool open) override;
    bool LabelChanged() override;
    void SetLabelChanged(bool changed) override;
    void SetRemoteControl(bool on) override { remoteControl_ = on; }
    bool LabelLoading() override;
    void SetLabelLoading(bool on) override;
    std::string LabelFileName() override;
    void SetLabelFileName(const std::string& path) override;
    int ViewRotation() override;
    int Mode() override;
    void SetMode(int mode) override;
    RECT ViewRect() override;
    void SetViewRect(const RECT& rect) override;
    unsigned CommandNestingDepth() override;
    unsigned RepaintCount() override;
    void SetClientName(const std::string& service, const std::string& topic) override;
    void SetPrefixedPrint(bool prefixed) override { prefixedPrint_ = prefixed; }
    void SetPrintReturnWindow(HWND window) override;
    void SetNoMaximize(int value) override;
    void SetDriverCommandPort(const std::string& port) override;
    int PrintStatusClickProperty() override;
    void SetPrintStatusClickProperty(int value) override;
    void StoreServerNames(const std::string& service, const std::string& topic) override;

    void SetNoSameCount(std::uint16_t count) override;
    void SetCutAfterCount(std::uint16_t count) override;
    void MarkPrintRequest() override;
    int StartPrintRequest(int copies, int autoFlag) override;
    int OpenLabelRequest(const std::string& name) override;
    void LoadLabelAndRefresh() override;
    int RestoreFromIcon() override;
    void SelectPrinterDevice(const std::string& device) override;
    int DrvEndJob() override;
    void AlignFieldToField(const std::string& field, const std::string& reference, int edge, int offset) override;
    int ReadConfigFile() override;
    void SelectPrinterForLabel() override;
    std::string CurrentPrinterPort() override;
    std::string CurrentPrinterDriver() override;
    int CurrentPrinterSlot() override;
    int EnumPrintersText3(std::string& out, int first) override;
    int EnumPrintersText4(std::string& out, int first) override;
    void SetViewRotation(int quarterTurns) override;
    void ShowMainWindow(int state) override;
    void DestroyPrintModeWindows() override;
    void SetMainCaption(const std::string& path) override;
    std::string MessageText(int number) override;

    bool RemoteControl() const { return remoteControl_; }
    bool PrefixedPrint() const { return prefixedPrint_; }

private:
    bool remoteControl_ = false;
    bool prefixedPrint_ = false;
};

// The print engine's state that the commands set and read; the sheet
// printing, its hold and its start positions are the print run's.
class EngineCommandPrint : public tgcmd::CommandPrintEngine {
public:
    explicit EngineCommandPrint(CommandRefreshSwitches& switches) : switches_(switches) {}
    int DrvQuery(tg::PtrWord value, int code) override;
    int DrvActualToPrinter(RECT* out, const RECT* in) override;
    int DrvGetPrintMaxWidth() override;
    int DrvGetPrintMaxHeight() override;
    void SheetPrintHold(HWND window) override;
    void SheetPrintFlush(HWND window) override;
    void ClosePrintDataLinks() override;
    int GetSheetSkipCount() override;
    void SetSheetSkipCount(int n) override;
    int GetSheetStartOffset() override;
    void SetSheetStartOffset(int n) override;
    void SetSheetOption(int n) override;
    void SetBatchKey(std::uint8_t key, std::uint16_t value) override;
    bool PrintBusy() override;
    bool PrintCancelled() override;
    void SetPrintCancelled(bool cancelled) override;
    std::uint32_t PrintedLabelCount() override;
    void SetPrintedLabelCount(std::uint32_t count) override;
    void SetKeepOpenValue(int value) override;
    void SetKeepCancel(bool keep) override;
    void SetNoEmptyValue(std::uint16_t value) override { noEmpty_ = value; }
    void SetNoDbErrorMessages(bool silent) override { switches_.silentDbErrors = silent; }
    HWND PrintCancelWindow() override;
    void ForgetPrintCancelWindow() override;
    void RestoreSavedPrintCursor() override;

private:
    CommandRefreshSwitches& switches_;
    std::uint16_t noEmpty_ = 0;
};

// Pictures and measures through the view port and the value engine.
class PortCommandView : public tgcmd::CommandView {
public:
    HBITMAP RenderLabelToBitmap(const RECT& labelRect) override;
    HBITMAP RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) override;
    void AddRenderNesting(int delta) override { nesting_ += delta; }
    void InvalidateFieldRect(const RECT& labelRect, bool erase) override;
    void RecalcView() override;
    SIZE MeasureText(const tgcmd::TextMeasure& text) override;
    // The view's packed 24-bit DIB of a render or a picture.
    bool DibFromBitmap(HBITMAP bitmap, std::vector<std::uint8_t>& dib) override;

private:
    int nesting_ = 0;
};

class ModelCommandLabel : public tgcmd::CommandLabel {
public:
    int CloseLabel() override;
    void RefreshVariableFields(int goToTop) override;
    void SetFakeDbValue(const std::string& value) override;
    void SetFieldFontOverride(int index, const std::string& face) override;
    std::string FieldFontName(int index) override;
    void FitDriverFontSizes(int font, std::uint16_t& widthWord, std::uint16_t& heightWord) override;
};

// The stripe and RFID pages' preview of a database column: one request
// over the command server's link, which reports a link that fails.
class ServerSheetDatabase : public tg::SheetDatabase {
public:
    bool CurrentValue(int link, const std::string& column, std::string& out, int max) override;
};

// The shell's port to the command server: the server's start and stop, the
// pipe jobs the main window hands on, and the database server links.
class TagdeskCommandServer : public tg::CommandServerPort {
public:
    void Start() override;
    void WindowCreated(HWND main) override;
    void Stop() override;
    void CloseAllServerLinks() override;
    void RequestItemOnMainThread(LPARAM job) override;
    void RunCommandOnMainThread(LPARAM job) override;
    int OpenServerLink(int link) override;
    int SendServerExecute(int link, const char* text) override;
    int CloseServerLink(int link) override;
    // The switches the refresh reads, for the composition to install.
    tg::RefreshPrintRun& RefreshSwitches() { return switches_; }

private:
    ShellCommandShell shell_;
    CommandRefreshSwitches switches_;
    EngineCommandPrint print_{switches_};
    PortCommandView view_;
    ModelCommandLabel label_;
    bool started_ = false;
};

}  // namespace tagdesk
