// The label view behind the seams of its neighbours: what the shell's frame,
// the label model, the label files and the text measuring of the value
// engine ask of it. Tagdesk's composition root owns one LabelView and
// installs its parts.
#pragma once
#include <windows.h>

#include "tg_label_doc.h"
#include "tg_model_services.h"
#include "tg_shell_ports.h"
#include "tg_view.h"
#include <memory>

namespace tgview {

// The label's own part of the frame's port; the edit view around it (its
// rulers, status window, turns, scrolling and clipboard) is its heirs'.
class ViewFramePort : public tg::ViewPort {
public:
    void LoadFontTable() override;
    void FreeFontTable() override;
    void InitScrollSteps(HWND hwnd) override;
    void PaintLabelView(HWND hwnd, HDC hdc, const RECT& clip) override;
    void RecalcView() override;
    RECT LabelToDevice(const RECT& label) override;
    RECT DeviceToLabel(const RECT& device) override;
    POINT LabelStepToView(int dx, int dy) override;
    void InvalidateFieldRect(const RECT& label) override;
    bool ConvertPictureToBitmap(int field) override;
    void RepaintMovedField(int field, const RECT& before, const RECT& after) override;
    void FieldMovedByKeys(int field) override;
    void SetLabelMapping(HDC hdc) override;
    void CopyLabelPictureToClipboard(HDC hdc, const RECT& view, int withFrame) override;
    // Editing fields with the mouse and the keys.
    void InitTrackHandleSize() override;
    void HideSelectionMarks() override;
    void ShowSelectionMarks() override;
    void TrackFieldMove(HWND hwnd, int field, POINT from, POINT to, RECT* tracked) override;
    bool TrackedFieldLabelRect(RECT* label) override;
    void OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
    void AlignSelectedFields(HWND hwnd, int command) override;
    void ClearSelection(HWND hwnd) override;
};

class ViewModelServices : public tg::ModelView {
public:
    void InvalidateFieldRect(const RECT& labelRect) override;
    void InvalidateAll() override;
    void UpdateMainWindow() override;
    RECT LabelToDevice(const RECT& labelRect) override;
    void HideSelectionMarks() override;
    void ShowSelectionMarks() override;
    void SelectionScreenRect() override;
    void OffsetFieldRectBy(tg::FieldRecord& rec, int dx, int dy, int index) override;
    // The sizing frame of the selection's focused field.
    void DrawTrackRect() override;
    void SetTrackRect(const RECT& deviceRect) override;
    void SetRectSizeRotated(RECT& rect, int width, int height, int rotation) override;
};

// The label files' view services the view itself answers; the program's
// class (tg_field_turns.h and Tagdesk's) answers the rest.
class ViewFilesServices : public tg::FilesView {
public:
    void RecalcView() override;
    void Repaint() override;
    void GrowTextFieldToText(int index) override;
    bool MatchFontName(const char* stored, std::string& face) override;
    bool FontNameHash(const char* face, std::uint8_t& hash) override;
};

}  // namespace tgview
