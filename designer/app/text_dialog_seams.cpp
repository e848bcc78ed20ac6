#include "text_dialog_seams.h"

#include <cstdio>
#include <string>

#include "counter_text_dialog.h"
#include "shell_bridge.h"
#include "tg_app_state.h"
#include "tg_barcode_dialog.h"
#include "tg_barcode_rules.h"
#include "tg_config.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_print_driver.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_units.h"
#include "tg_field_editing.h"
#include "tg_field_turns.h"
#include "tg_view.h"
#include "tg_view_driver.h"

namespace tagdesk {

HINSTANCE ShellTextDialogs::Instance() { return tg::Program().instance; }

// The faces of the view's font table, as the view and the printer see them.
INT_PTR ShellTextDialogs::TrueTypeFontDialog(HWND owner, char* face) {
    std::string chosen = face;
    if (tgview::TrueTypeFontDialog(owner, chosen) != 1) return IDCANCEL;
    std::snprintf(face, tg::kTextFaceChars + 1, "%s", chosen.c_str());
    return IDOK;
}

// A field's stored 12 characters and check byte name the installed face of
// the font table, as the view draws it; the print run measures with it too.
std::string ShellTextDialogs::MapFontFace(const char* stored, std::uint8_t hash) {
    return tgview::MapFontFace(stored, hash);
}

INT_PTR ShellTextDialogs::RunDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    return tg::RunModalDialog(tg::Program().instance, name, owner, proc, param);
}

INT_PTR ShellTextDialogs::RunLangDialog(const char* name, HWND owner, DLGPROC proc, LPARAM param) {
    return tg::DialogBoxNested(tg::Program().instance, name, owner, proc, param);
}

// The turn keeps the field's left-top corner: the dialog changed its size,
// not its place.
void ShellTextDialogs::RefitFreeAngleText(int index) {
    const std::vector<tg::FieldRecord> t = tg::TableCopy();
    if (index < 0 || index >= static_cast<int>(t.size()) || !tg::IsFreeAngle(t[static_cast<std::size_t>(index)].rotation))
        return;
    const tg::FieldRecord& before = t[static_cast<std::size_t>(index)];
    RECT turned{};
    tgview::RotateTextFree(index, tg::FreeAngleDegrees(before.rotation), &turned);
    tgview::MoveFieldRect(index, before.left, before.top, before.left + (turned.right - turned.left),
                          before.top + (turned.bottom - turned.top));
}

std::string ShellTextDialogs::Text(int number) { return ShellText(number); }
int ShellTextDialogs::WhiteColourIndex() { return tg::FindWhiteColorIndex(); }
std::string ShellTextDialogs::Message(int number) { return tg::MessageText(number); }
HWND ShellTextDialogs::MainWindow() { return tg::App().mainWindow; }
POINT ShellTextDialogs::NewFieldPosition() { return tg::Ports().view->NewFieldPosition(0, 0); }
void ShellTextDialogs::RefreshPrinterSelection() { tg::RefreshPrinterSelection(); }
void ShellTextDialogs::ClearSelection() { tgview::ClearSelection(tg::App().mainWindow); }
int ShellTextDialogs::ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current) {
    return tg::ChooseDriverColour(owner, colours, current);
}
bool ShellTextDialogs::SmallMenu() { return tg::Options().smallMenu != 0; }
int ShellTextDialogs::EnumPrinterFonts(char* name, int previous) { return tgprint::DrvEnumFonts(name, previous); }
std::string ShellTextDialogs::UnitName() { return tg::GetUnitName(); }

std::string ShellTextDialogs::FormatLength(int labelUnits) {
    char text[32] = {};
    tg::FormatLength(text, tg::UnitToDisplay(labelUnits));
    return text;
}

bool ShellTextDialogs::ParseLength(const char* text, int* labelUnits) {
    int display = 0;
    if (!tg::ParseLength(text, &display)) return false;
    *labelUnits = tg::DisplayToUnit(display);
    return true;
}

void ShellTextDialogs::LabelChanged() {
    tg::SetLabelChanged(true);
    if (HWND main = tg::App().mainWindow) InvalidateRect(main, nullptr, TRUE);
}

std::string ShellTextDialogs::CurrentPrinterPort() {
    return tg::GetPrinterSlot(tg::Program().config, tg::App().print.currentSlot).device;
}

namespace {

// The rectangle of field index once a layout placed it.
void FieldRectOf(int index, RECT* outRect) {
    if (!outRect || index < 0) return;
    tg::FieldTableLock(tg::Model().table);
    if (const tg::FieldRecord* t = tg::FieldTableAddress()) *outRect = RECT{t[index].left, t[index].top, t[index].right, t[index].bottom};
    tg::FieldTableUnlock(tg::Model().table);
}

}  // namespace

int TextDialogLayout::ApplyTextFieldToLabel(int index, const char* text, tg::KindData& kd, int rotation,
                                            std::uint8_t noPrint, RECT* outRect, const char* fontName) {
    int at = -1;
    if (!tg::ApplyTextFieldToLabel(index, text, kd, rotation, noPrint, &at, fontName)) return -1;
    FieldRectOf(at, outRect);
    return at;
}

bool TextDialogLayout::BarcodeContentChangesSize(const tg::KindData& kd, const char* oldContent,
                                                 const char* newContent, int rotation) {
    return tg::BarcodeContentChangesSize(kd, newContent ? newContent : "", oldContent ? oldContent : "", rotation);
}

void TextDialogLayout::BuildBarcodeField(int index, const char* content, tg::KindData& kd, int rotation,
                                         std::uint8_t noPrint, RECT* outRect) {
    int at = index;
    if (tg::BuildBarcodeField(index, content ? content : "", kd, rotation, noPrint, &at)) FieldRectOf(at, outRect);
}

void TextDialogLayout::MeasureMultiText(const tg::KindData& kd, const char* text, int rotation, const char* windowsFace,
                                        int& width, int& height) {
    const SIZE size = tg::MeasureMultiTextField(kd, text, rotation, windowsFace);
    width = size.cx;
    height = size.cy;
}

bool TextDialogLayout::BarAllowsOddWidth(int barType, int ratio) { return tg::BarAllowsOddWidth(barType, ratio); }
bool TextDialogLayout::BarcodeSizeEnabled(int size) { return tg::BarcodeSizeOffered(size); }

void TextDialogLayout::SetFormatCharsOnControl(HWND dialog, int control, const char* mask) {
    tg::SetFormatCharsOnControl(dialog, control, mask);
}

void TextDialogLayout::PlaceAddOnBarcodes(int index) {
    tgview::PlaceNamedAddOn(index);
    tgview::RealignAddOnBarcodes(index);
}

bool TextFieldDialogs::NewField(HWND main, int command) {
    if (command == CMD_NEW_TEXT) return tg::RunTextFieldDialog(main, tg::kKindText, -1) >= 0;
    if (command == CMD_NEW_MULTITEXT) return tg::RunTextFieldDialog(main, tg::kKindMultiText, -1) >= 0;
    if (command == CMD_NEW_COUNTER_TEXT) {
        RunNewCounterTextDialog(main);
        return true;
    }
    return false;
}

bool TextFieldDialogs::EditField(HWND main, int index) {
    const int kind = tg::GetFieldKind(index);
    if (tgview::EditSymbolWithoutEncoder(index)) return true;
    if (kind != tg::kKindText && kind != tg::kKindMultiText && kind != tg::kKindCounterText) return false;
    tg::RunTextFieldDialog(main, kind, index);
    return true;
}

}  // namespace tagdesk
