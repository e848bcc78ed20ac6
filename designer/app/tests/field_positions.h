// Where each field lies on a picture of a label: the box of dark pixels
// inside a region given per field, compared between what Tagdesk's view
// shows and what the printer prints.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "pixels.h"

namespace tgtest_app {

// Pixels of a PNG file (a rendered label), read through a 24-bit BMP copy.
tgtest::Pixels PixelsOfPng(const std::string& pngWinPath);

// The smallest rectangle holding every dark pixel inside region (right and
// bottom exclusive); none when the region holds none.
std::optional<RECT> InkBounds(const tgtest::Pixels& p, const RECT& region);

// A field and the part of the label only it inks (0.1 mm).
struct FieldRegion {
    std::string name;
    RECT region;
};

// Label units (0.1 mm) as pixels of a picture of dotsPerMm.
RECT UnitsToDots(const RECT& units, int dotsPerMm);

// Empty when each field's ink lies on both pictures within tolerance
// pixels on every edge; else a line a disagreeing field, with both boxes.
std::string PositionDisagreements(const tgtest::Pixels& view, const tgtest::Pixels& print,
                                  const std::vector<FieldRegion>& fields, int dotsPerMm, int tolerance);

// The view of the label open in Tagdesk (its command server's pipe), as
// EXSCREEN2DIB renders it into width x height pixels; empty on failure.
tgtest::Pixels ViewOverPipe(const std::string& pipe, int width, int height, const std::string& scratchFile);

// A program folder whose printer slot 0 is Kormin writing folder\out.prn
// and whose command server listens on a pipe of its own.
std::string KorminViewFolder(const std::string& name);

// One label of width x length (0.1 mm) as Tagdesk's view shows it at
// dotsPerMm and as the printer prints it (rendered by the ZPL renderer).
struct ShownAndPrinted {
    tgtest::Pixels view, print;
    std::string zpl;  // the printed label's format
    std::string png;  // the printed label as the ZPL renderer drew it
};
// Tagdesk started in a KorminViewFolder on the label: its view taken over
// the pipe, then one label printed with the Print command and rendered.
ShownAndPrinted ShowAndPrint(const std::string& dir, const std::string& label, int width, int length, int dotsPerMm);

}  // namespace tgtest_app
