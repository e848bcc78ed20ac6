// The property sheets of the drawn field kinds: "Line field",
// "Rectangle field" and "Circle field", each a page of its own followed by
// the shared Options page. A sheet edits the kind's working block and
// changes the field table only when it is accepted, as one undo step.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "tg_field_record.h"

namespace tg {

// Kind data of lines and rectangles (KindData offsets).
constexpr std::size_t kShapeLineWidthAt = 15;   // u16, label units
constexpr std::size_t kShapePatternAt = 17;     // u16, fill pattern number
constexpr std::size_t kShapeInvertAt = 22;      // lines: "Invert Area"
constexpr std::size_t kShapeColourAt = 23;
constexpr std::size_t kShapeStateAt = 24;       // 0x01 preprinted, 0x02 locked
// Kind data of circles.
constexpr std::size_t kCircleFlagsAt = 14;      // 0x10 filled
constexpr std::size_t kCirclePenColourAt = 19;
constexpr std::size_t kCircleFillColourAt = 20;
constexpr std::size_t kCircleStateAt = 21;
constexpr std::uint8_t kShapeStatePreprinted = 0x01, kShapeStateLocked = 0x02;
constexpr std::uint8_t kCircleFilledFlag = 0x10;

// Run the sheet of field index (-1: a new field of that kind); 1 when the
// sheet was accepted and the field table changed.
int LineFieldProperties(HWND owner, int index);
int RectangleFieldProperties(HWND owner, int index);
int CircleFieldProperties(HWND owner, int index);
// The sheet of kind 8, 9 or 12; -1 for another kind.
int ShapeFieldProperties(HWND owner, int kind, int index);

// The widest line the driver prints, in label units; 0 when it sets no bound.
int GetDriverMaxLineWidth();

// The size and line width of a new field of kind 8, 9 or 12 on a label of
// that size (label units): the extent in cx, cy and the line width.
struct NewShapeSize {
    int width = 0, height = 0, lineWidth = 0;
};
NewShapeSize NewShapeFieldSize(int kind, int labelWidth, int labelLength);

}  // namespace tg
