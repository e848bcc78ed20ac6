// What the field dialogs ask of their neighbours and of their own parts
// that are not built yet. Each is a small interface that Tagdesk's
// composition root installs and tests fake; the defaults are the least
// behaviour (nothing shown, nothing measured, no driver).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_field_record.h"
#include "tg_print_services.h"

namespace tg {

// One control and its language text; the shell localises a table of them.
struct DialogTextItem {
    int control;  // 0: the title
    int text;
};

// The shell: localising from the language file, the shared dialog colours
// and the program-wide message box.
class DialogShell {
public:
    virtual ~DialogShell() = default;
    virtual void Localise(HWND dialog, const DialogTextItem* table, int count) = 0;
    // Nonzero (the brush) when the colour message was handled.
    virtual INT_PTR ColourMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme) = 0;
    // Message `message` with the language text `argumentText` as its
    // argument.
    virtual int ShowMessage(HWND owner, int message, int argumentText, const char* argument) = 0;
    // A Yes/No question: message `message` with the language text
    // `argumentText`; IDYES or IDNO.
    virtual int AskYesNo(HWND owner, int message, int argumentText) = 0;
    // Message `message` of the message table under the message `caption`
    // as its title; the box's answer.
    virtual int AskWithCaption(HWND owner, int message, int caption, UINT flags) = 0;
    virtual void Beep() = 0;
    // A language text; empty when the language file has none.
    virtual std::string Text(int number) = 0;
};

// The text and barcode dialogs' layout of a field on the label.
class FieldLayout {
public:
    virtual ~FieldLayout() = default;
    // Measures a text and creates (index -1) or replaces field index from the
    // kind data; the field's index, or -1 on failure.
    virtual int ApplyTextFieldToLabel(int index, const char* text, KindData& kd, int rotation, std::uint8_t noPrint,
                                      RECT* outRect, const char* fontName) = 0;
    // Whether a barcode's new content changes its size.
    virtual bool BarcodeContentChangesSize(const KindData& kd, const char* oldContent, const char* newContent,
                                           int rotation) = 0;
    // Validates a barcode's content, sizes the field and applies it.
    virtual void BuildBarcodeField(int index, const char* content, KindData& kd, int rotation, std::uint8_t noPrint,
                                   RECT* outRect) = 0;
    // Size of a multi-line text with new attributes, turned by a quarter
    // turn and in that Windows face, in the real-size mapping (label
    // units); zero when it cannot be measured.
    virtual void MeasureMultiText(const KindData& kd, const char* text, int rotation, const char* windowsFace,
                                  int& width, int& height) = 0;
    virtual bool BarAllowsOddWidth(int barType, int ratio) = 0;
    // Hands a mask (and the format characters) to a labfield control.
    virtual void SetFormatCharsOnControl(HWND dialog, int control, const char* mask) = 0;
    // Whether the barcode size menu offers module width size (1..40) for the
    // barcode working attribute block.
    virtual bool BarcodeSizeEnabled(int size) = 0;
    // After a barcode field is built: an add-on named ">" and its main
    // symbol's name is placed beside that symbol, and the add-ons named
    // after this field are placed beside it again.
    virtual void PlaceAddOnBarcodes(int index) = 0;
};

// The room a column name of a link takes, its end included.
constexpr int kServerNameChars = 256;

// The command server's database links: the column names of a link.
class ServerLinks {
public:
    virtual ~ServerLinks() = default;
    // 1 and the next column name (out holds kServerNameChars bytes) while
    // the link has one (first = 1 opens the link), else 0.
    virtual int GetServerName(int /*first*/, int /*link*/, char* /*out*/) = 0;
    // Opens the link, asks for the current record's item and closes the
    // link again: 1 with the value (an empty one counts), 0 once the
    // operator was told why not.
    virtual int RequestServerItemOnce(int link, const char* item, std::string& out, int max) = 0;
    // 1 when one of the links 1 to 4 opens.
    virtual int OpenFirstServerLink() = 0;
};

// Installs a neighbour; null restores the default. None is owned.
void SetDialogShell(DialogShell* shell);
void SetFieldLayout(FieldLayout* layout);
void SetServerLinks(ServerLinks* links);
void SetDialogPrint(PrintServices* print);
DialogShell& DialogShellServices();
FieldLayout& FieldLayoutServices();
ServerLinks& ServerLinkServices();
PrintServices& DialogPrintServices();

}  // namespace tg
