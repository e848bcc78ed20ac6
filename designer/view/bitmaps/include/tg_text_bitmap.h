// A text field in a Windows font that the printer cannot print as text is
// sent as a bitmap at the printer's resolution, drawn with the view's text
// machinery under an anisotropic mapping; beside it two lookups of the
// print engine: a barcode's add-on and the colour-separation colour.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

struct FieldRecord;
union KindData;

constexpr std::uint16_t kTextAlignLeft = 1561;
constexpr std::uint16_t kTextAlignCentre = 1562;
constexpr std::uint16_t kTextAlignRight = 1563;

// The view's text painters as the text bitmap uses them.
class TextBitmapPainter {
public:
    virtual ~TextBitmapPainter() = default;
    // Maps a display context for the view's real size (label units).
    virtual void MapForRealSize(HDC dc);
    // The view's text runs of the record into its rectangle, trailing
    // blanks of fixed-size texts kept.
    virtual void DrawTextRuns(HDC dc, FieldRecord& record, const RECT& rect, const char* text) = 0;
};
void SetTextBitmapPainter(TextBitmapPainter* painter);
TextBitmapPainter& TextBitmapPainterServices();

// The field drawn into a new bitmap the caller deletes, or none; rect (label
// units) comes back aligned as the driver's bitmap output takes it.
HBITMAP RenderTextFieldBitmap(FieldRecord& record, KindData& kd, RECT* rect, const char* text, int unused,
                              const char* fontName);
void DrawTextRunsForBitmap(HDC dc, FieldRecord& record, const RECT& rect, const char* text);
// MM_ANISOTROPIC of the label rectangle onto the device rectangle at (x, y);
// the previous mapping mode.
int SetAnisotropicMapping(HDC dc, const RECT& labelRect, const RECT& deviceRect, int x, int y);
// Black for the driver's first white colour, white for any other.
COLORREF SeparationColorRgb(int colourIndex);

}  // namespace tg
