// What the label model asks of its neighbours: the shell's message box, the
// label view's repainting and field geometry, the print engine's driver
// queries, and the value engine's formulas. Each is a small interface that
// Tagdesk's composition root installs and tests fake; without one the model
// does the least that keeps its own state right (no drawing, no messages,
// no driver). Nothing here calls the field dialogs: they call the model.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tg_field_record.h"
#include "tg_print_services.h"

namespace tg {

class ModelShell {
public:
    virtual ~ModelShell() = default;
    // Language message `message` with language text `argumentText` as its argument.
    virtual void ShowMessage(int /*message*/, int /*argumentText*/) = 0;
    virtual void Beep() = 0;
    // An undo or redo list could not grow: the change is not undoable.
    virtual void UndoHistoryFull(bool /*redoList*/) = 0;
};

class ModelView {
public:
    virtual ~ModelView() = default;
    virtual void InvalidateFieldRect(const RECT& /*labelRect*/) = 0;
    virtual void InvalidateAll() = 0;
    virtual void UpdateMainWindow() = 0;
    virtual void HideSelectionMarks() = 0;
    virtual void ShowSelectionMarks() = 0;
    virtual void DrawTrackRect() = 0;  // toggles the sizing frame
    // The sizing frame moved to a field's place on the view (not drawn).
    virtual void SetTrackRect(const RECT& /*deviceRect*/) = 0;
    virtual RECT LabelToDevice(const RECT& labelRect) = 0;
    virtual void UpdateFieldStatus(int /*index*/) = 0;  // -1 hides
    virtual void RefreshFieldStatus() = 0;
    virtual void SelectionScreenRect() = 0;
    virtual void RotateFieldBitmap(int /*index*/) = 0;
    // Anchor of a text by its alignment word (1561 left, 1562 centre,
    // 1563 right) and its quarter turn.
    virtual POINT AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation) = 0;
    // A new size along the rotation, from the corner the rotation fixes.
    virtual void SetRectSizeRotated(RECT& rect, int width, int height, int rotation) = 0;
    // Moves a field (and what the view keeps of it).
    virtual void OffsetFieldRectBy(FieldRecord& rec, int dx, int dy, int index) = 0;
};

class ModelFormulas {
public:
    virtual ~ModelFormulas() = default;
    virtual bool FormulaIsValid(const char* /*expression*/) = 0;
    // The field a part of an expression names; the default: by name.
    virtual int FindFieldInExpression(const char* part);
    virtual void EnumFormulaNames(std::vector<std::string>& /*names*/) = 0;
    // The decimal and thousands characters a number format uses.
    virtual void ScanNumberFormat(const char* /*format*/, char& /*decimal*/, char& /*thousands*/) = 0;
    // Upper-cases a text in place (same length); the default ignores date macros.
    virtual void UppercaseOutsideDateCodes(char* text);
};

// Installs a neighbour (null: none); the program installs every one, and a
// call with none installed ends it. None is owned.
void SetModelShell(ModelShell* shell);
void SetModelView(ModelView* view);
void SetModelPrint(PrintServices* print);
void SetModelFormulas(ModelFormulas* formulas);
// The neighbours installed.
ModelShell& ModelShellServices();
ModelView& ModelViewServices();
PrintServices& ModelPrintServices();
ModelFormulas& ModelFormulaServices();

}  // namespace tg
