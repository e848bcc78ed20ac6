// Bases for the tests' fakes of the shell's neighbours: every call does
// nothing and answers "none", so a fake overrides only what it watches.
#pragma once
#include <windows.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "tg_counter_info_port.h"
#include "tg_field_dialog_port.h"
#include "tg_print_log.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_toolbar_items.h"

namespace tgtest_shell {

struct NullViewPort : tg::ViewPort {
    void LoadFontTable() override {}
    void FreeFontTable() override {}
    void InitScrollSteps(HWND) override {}
    void InitTrackHandleSize() override {}
    void PaintLabelView(HWND, HDC, const RECT&) override {}
    void RecalcView() override {}
    void HideSelectionMarks() override {}
    void ShowSelectionMarks() override {}
    // Label and device units coincide in the fakes, so a test can compare rectangles without
    // working out a scale.
    RECT LabelToDevice(const RECT& label) override { return label; }
    RECT DeviceToLabel(const RECT& device) override { return device; }
    POINT LabelStepToView(int dx, int dy) override { return POINT{dx, dy}; }
    // The rectangle is moved in place, so it must hold the start position on entry. From (10,10)
    // to (15,12) it shifts by 5 and 2 and keeps its size.
    void TrackFieldMove(HWND, int, POINT from, POINT to, RECT* tracked) override {
        OffsetRect(tracked, to.x - from.x, to.y - from.y);
    }
    // False also means that the rectangle was not filled in; a caller must not read it.
    bool TrackedFieldLabelRect(RECT*) override { return false; }
    void InvalidateFieldRect(const RECT&) override {}
    // Both areas go through the virtual InvalidateFieldRect, the old one first. A fake that
    // records only that call therefore sees a move as two entries.
    void RepaintMovedField(int, const RECT& before, const RECT& after) override {
        InvalidateFieldRect(before);
        InvalidateFieldRect(after);
    }
    void FieldMovedByKeys(int) override {}
    bool ConvertPictureToBitmap(int) override { return false; }
    void SetLabelMapping(HDC) override {}
    void CopyLabelPictureToClipboard(HDC, const RECT&, int) override {}
    void OnMouse(HWND, UINT, WPARAM, LPARAM) override {}
    void AlignSelectedFields(HWND, int) override {}
    void ClearSelection(HWND) override {}
};

struct NullPrintRunPort : tg::PrintRunPort {
    void SheetPrintTimerTick(HWND) override {}
    void SheetPrintFreePage() override {}
    HWND PrintCancelWindow() override { return nullptr; }
    void DestroyPrintCancelWindow() override {}
    // The window is destroyed only if it is the one PrintCancelWindow reports. The test for null
    // comes first because that call answers null here, and two nulls would otherwise count as a
    // match.
    void ClosePrintCancelWindow(HWND window) override {
        if (window && window == PrintCancelWindow()) DestroyPrintCancelWindow();
    }
    void CancelPrintRun() override {}
    void RebuildDataEntryWindows() override {}
    void LayoutDataEntryPanel() override {}
    HWND CreateDataEntryPanel(HWND) override { return nullptr; }
    int CollectDataEntryValues() override { return 0; }
    void ShowFieldValuesInEntries() override {}
    bool HasPromptedFields() override { return false; }
    void SheetPrintFlushNow(HWND) override {}
    INT_PTR RunSetupPropertySheet(HWND, int) override { return 0; }
    int InitSetupSheetFromLabel() override { return 0; }
    bool LabelHasDatabaseFields() override { return false; }
};

struct NullCommandServerPort : tg::CommandServerPort {
    void Start() override {}
    void WindowCreated(HWND) override {}
    void Stop() override {}
    void CloseAllServerLinks() override {}
    void RequestItemOnMainThread(LPARAM) override {}
    void RunCommandOnMainThread(LPARAM) override {}
    // The three link calls answer -1, not 0, so a fake that needs a working link has to override
    // them.
    int OpenServerLink(int) override { return -1; }
    int SendServerExecute(int, const char*) override { return -1; }
    int CloseServerLink(int) override { return -1; }
};

struct NullFieldRefreshPort : tg::FieldRefreshPort {
    void RefreshVariableFieldsForced(int) override {}
};

// ShowSelectionMarks and HideSelectionMarks have the same signatures in NullViewPort. A fake
// derived from both structs can override each pair with a single function.
struct NullSettingsView : tg::SettingsView {
    void RecreateRulers() override {}
    void ShowSelectionMarks() override {}
    void HideSelectionMarks() override {}
    void HideRulers() override {}
    void SetViewToolbarButton(int, std::uint32_t) override {}
    // Returns false without touching the three output values, so the caller has to keep its own.
    bool ToolbarPlacement(int, int*, int*, int*) override { return false; }
};

struct NullToolbarItems : tg::ToolbarItems {
    void ItemMessage(int, UINT, WPARAM) override {}
    HWND ViewToolbarWindow() override { return nullptr; }
    void UpdateEditToolbar() override {}
};

struct NullLogFieldSource : tg::LogFieldSource {
    // The list is returned by value; a fake can hand out a copy and keep its own list for the test
    // to change.
    std::vector<tg::LogFieldInfo> Fields() override { return {}; }
    void Lock() override {}
    void Unlock() override {}
};

struct NullFieldDialogPort : tg::FieldDialogPort {
    bool NewField(HWND, int) override { return false; }
    bool EditField(HWND, int) override { return false; }
};

struct NullCounterInfoPort : tg::CounterInfoPort {
    // The one number above zero that these bases return: a fake that wants the analysis to come
    // out differently must override it.
    int AnalyseLabelForPrint() override { return 1; }
    void ShowAutoNumInfo(HWND) override {}
};

// The program must provide every one of these calls itself.
static_assert(std::is_abstract_v<tg::ViewPort> && std::is_abstract_v<tg::PrintRunPort> &&
                  std::is_abstract_v<tg::CommandServerPort> && std::is_abstract_v<tg::FieldRefreshPort> &&
                  std::is_abstract_v<tg::SettingsView> && std::is_abstract_v<tg::ToolbarItems> &&
                  std::is_abstract_v<tg::FieldDialogPort> && std::is_abstract_v<tg::CounterInfoPort>,
              "unwired calls");

}  // namespace tgtest_shell
