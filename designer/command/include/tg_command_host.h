// What the command interpreters need from the rest of Tagdesk, one small
// interface per collaborator: the shell (application state, the remote
// request setters and the main window), the print engine, the label view
// and the label document. Tagdesk implements them; tests fake them. The
// field table itself is reached through the label model directly.
//
// Methods with a body are thin Win32 defaults over MainWindow(); a host
// overrides them only when it keeps that state elsewhere.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tg_common.h"

namespace tgcmd {

// Language message of the main window caption for a label without a file.
constexpr int kMsgUntitled = 16;

class CommandShell {
public:
    virtual ~CommandShell() = default;

    virtual HWND MainWindow() = 0;

    // Application state.
    virtual bool LabelOpen() = 0;
    virtual void SetLabelOpen(bool open) = 0;
    virtual bool LabelChanged() = 0;
    virtual void SetLabelChanged(bool changed) = 0;
    virtual void SetRemoteControl(bool on) = 0;
    virtual bool LabelLoading() = 0;                 // LabelLoadFlag
    virtual void SetLabelLoading(bool on) = 0;
    virtual std::string LabelFileName() = 0;
    virtual void SetLabelFileName(const std::string& path) = 0;  // at most 259 characters
    virtual int ViewRotation() = 0;                  // 0..3
    virtual int Mode() = 0;                          // 1 edit, 2 print
    virtual void SetMode(int mode) = 0;
    virtual RECT ViewRect() = 0;
    virtual void SetViewRect(const RECT& rect) = 0;
    virtual unsigned CommandNestingDepth() = 0;
    virtual unsigned RepaintCount() = 0;
    virtual void SetClientName(const std::string& service, const std::string& topic) = 0;
    virtual void SetPrefixedPrint(bool prefixed) = 0;
    virtual void SetPrintReturnWindow(HWND window) = 0;
    virtual void SetNoMaximize(int value) = 0;
    virtual void SetDriverCommandPort(const std::string& port) = 0;
    virtual int PrintStatusClickProperty() = 0;
    virtual void SetPrintStatusClickProperty(int value) = 0;
    // The service and topic names the command server runs under (the
    // options record keeps them).
    virtual void StoreServerNames(const std::string& /*service*/, const std::string& /*topic*/) = 0;

    // Remote request setters and shell operations.
    virtual void SetNoSameCount(std::uint16_t count) = 0;
    virtual void SetCutAfterCount(std::uint16_t count) = 0;
    virtual void MarkPrintRequest() = 0;
    virtual int StartPrintRequest(int copies, int autoFlag) = 0;
    virtual int OpenLabelRequest(const std::string& name) = 0;
    virtual void LoadLabelAndRefresh() = 0;
    virtual int RestoreFromIcon() = 0;
    virtual void SelectPrinterDevice(const std::string& device) = 0;
    virtual int DrvEndJob() = 0;
    virtual void AlignFieldToField(const std::string& field, const std::string& reference, int edge,
                                   int offset) = 0;
    virtual int ReadConfigFile() = 0;
    virtual void SelectPrinterForLabel() = 0;
    virtual std::string CurrentPrinterPort() = 0;    // empty without a label
    virtual std::string CurrentPrinterDriver() = 0;
    virtual int CurrentPrinterSlot() = 0;
    // The next printer slot as "[..][..][..]" (with the alias, four columns);
    // 0 after the last slot.
    virtual int EnumPrintersText3(std::string& out, int first) = 0;
    virtual int EnumPrintersText4(std::string& out, int first) = 0;
    virtual void SetViewRotation(int quarterTurns) = 0;
    virtual void ShowMainWindow(int state) = 0;      // 2 minimise (system command)
    virtual void DestroyPrintModeWindows() = 0;
    virtual void SetMainCaption(const std::string& path) = 0;
    virtual std::string MessageText(int number) = 0;

    // Main window plumbing.
    virtual bool PostCommand(int id, LPARAM lParam);
    virtual void SendCommand(int id);
    virtual void PostClose();                        // WM_SYSCOMMAND SC_CLOSE
    virtual HWND ActiveWindow();
    virtual bool MainWindowMinimised();
    virtual bool MainWindowVisible();
    // SHOWHIDE: shows the window as it stands (minimised stays minimised) or hides it.
    virtual void ShowOrHideMainWindow(bool show);
    virtual void FocusMainWindow();
    virtual void RepaintMainWindow();                // invalidate all
    virtual void UpdateMainWindow();                 // paint now
    virtual void SetActive(HWND window);
    // Dispatches every waiting message; the print-cancel window sees its
    // keyboard messages first.
    virtual void PumpPendingMessages(HWND printCancelWindow);
    virtual void WaitMilliseconds(DWORD ms);
    // Waits until a message arrives or ms pass.
    virtual void WaitForMessages(DWORD ms);
    virtual DWORD TickCount();
    virtual SIZE ScreenSize();
};

class CommandPrintEngine {
public:
    virtual ~CommandPrintEngine() = default;

    virtual int DrvQuery(tg::PtrWord value, int code) = 0;
    virtual int DrvActualToPrinter(RECT* out, const RECT* in) = 0;
    virtual int DrvGetPrintMaxWidth() = 0;
    virtual int DrvGetPrintMaxHeight() = 0;

    virtual void SheetPrintHold(HWND window) = 0;
    virtual void SheetPrintFlush(HWND window) = 0;
    virtual void ClosePrintDataLinks() = 0;
    virtual int GetSheetSkipCount() = 0;
    virtual void SetSheetSkipCount(int n) = 0;
    virtual int GetSheetStartOffset() = 0;
    virtual void SetSheetStartOffset(int n) = 0;
    virtual void SetSheetOption(int n) = 0;
    virtual void SetBatchKey(std::uint8_t key, std::uint16_t value) = 0;

    // Print state.
    virtual bool PrintBusy() = 0;                    // any PrintBusyFlags
    virtual bool PrintCancelled() = 0;
    virtual void SetPrintCancelled(bool cancelled) = 0;
    virtual std::uint32_t PrintedLabelCount() = 0;
    virtual void SetPrintedLabelCount(std::uint32_t count) = 0;
    virtual void SetKeepOpenValue(int value) = 0;
    virtual void SetKeepCancel(bool keep) = 0;
    virtual void SetNoEmptyValue(std::uint16_t value) = 0;
    virtual void SetNoDbErrorMessages(bool silent) = 0;
    virtual HWND PrintCancelWindow() = 0;
    virtual void ForgetPrintCancelWindow() = 0;
    // Restores and forgets the cursor the print run saved, if any.
    virtual void RestoreSavedPrintCursor() = 0;

    // Lets the driver fill a hidden combo box (a child of parent) with its
    // print modes; the driver's answer, 0 when the box cannot be made.
    virtual int FillPrintModes(HWND parent, std::vector<std::string>& modes);
};

// A text to measure in label units under the real-size view mapping.
struct TextMeasure {
    int kind = 1;                 // 1 and 3 single-line, 7 multi-line
    int font = 0;                 // printer font number, 0 Windows font
    std::uint16_t widthWord = 0;
    std::uint16_t heightWord = 0;
    std::uint16_t styleWord = 0;
    std::uint16_t heightIndex = 0;  // the printer height index
    int spacing = 0;
    int rotation = 0;
    std::string face;             // Windows face name
    std::string text;
};

class CommandView {
public:
    virtual ~CommandView() = default;

    // The whole label at 1:1 on white (the view rectangle and mode of the
    // application state decide its size); the caller deletes it.
    virtual HBITMAP RenderLabelToBitmap(const RECT& labelRect) = 0;
    virtual HBITMAP RenderFieldToBitmap(int index, const RECT& rect, COLORREF background) = 0;
    virtual void AddRenderNesting(int delta) = 0;
    virtual void InvalidateFieldRect(const RECT& labelRect, bool erase) = 0;
    virtual void RecalcView() = 0;
    // Measured in the main window's device context under the real-size
    // mapping, with the render nesting raised meanwhile: cx along the line,
    // cy across it, in label units.
    virtual SIZE MeasureText(const TextMeasure& text) = 0;
    // A packed 24-bit device-independent bitmap (header, rows).
    virtual bool DibFromBitmap(HBITMAP bitmap, std::vector<std::uint8_t>& dib);
    virtual void DeleteBitmap(HBITMAP bitmap);
    // The picture of a bitmap field as a packed 24-bit DIB: the turned copy
    // for a free angle, else the field's bitmap.
    virtual bool FieldPictureDib(int index, std::vector<std::uint8_t>& dib);
};

// Label document and value engine operations the model library does not
// hold itself.
class CommandLabel {
public:
    virtual ~CommandLabel() = default;

    virtual int CloseLabel() = 0;
    virtual void RefreshVariableFields(int goToTop) = 0;
    // The database value buffer answered for the source name "__DBFAKE__".
    virtual void SetFakeDbValue(const std::string& value) = 0;
    virtual void SetFieldFontOverride(int index, const std::string& face) = 0;
    virtual std::string FieldFontName(int index) = 0;
    virtual void FitDriverFontSizes(int font, std::uint16_t& widthWord, std::uint16_t& heightWord) = 0;
};

struct CommandHost {
    CommandShell* shell = nullptr;
    CommandPrintEngine* print = nullptr;
    CommandView* view = nullptr;
    CommandLabel* label = nullptr;
};

}  // namespace tgcmd
