// GS1 DataBar (ISO/IEC 24724): the seven variants as rows of modules. Plain
// C++; the export layer turns a symbol into a bitmap.
#pragma once
#include <string>
#include <vector>

namespace rss {

enum Variant {
    kOmni = 0,
    kTruncated = 1,
    kStacked = 2,
    kStackedOmni = 3,
    kLimited = 4,
    kExpanded = 5,
    kExpandedStacked = 6,
};

struct Row {
    std::vector<bool> dark;  // left to right, one entry per module
    bool separator = false;  // separator rows take the separator height
    int minModules = 0;      // least height of a bar row, in module widths
    int share = 1;           // share of the bar height above the minimum
};

struct Symbol {
    std::vector<Row> rows;
    int widthModules = 0;
    std::string readable;    // "(01)00614141999996" and the like, with parentheses
    std::vector<std::string> readableFields;  // "(01)...", "(3202)..." one by one
};

enum class Status { kOk, kBadData, kBadVariant };

struct Request {
    int variant = kOmni;
    std::string text;
    bool linked = false;          // a 2D component follows (linkage flag)
    bool gs1Syntax = true;        // Expanded: the text holds application identifiers
    int segmentsPerRow = 0;       // Expanded Stacked: 2 to 20, even
};

Status Encode(const Request& request, Symbol& out);

// Helpers the encoders share, exposed for the tests.
// Element widths of a value: n modules over `elements` elements, none wider
// than maxWidth; with noNarrow false at least one element is one module wide.
std::vector<int> ElementWidths(int value, int n, int elements, int maxWidth, bool noNarrow);
// The same into out[0 .. elements - 1], without allocating (elements at most 8).
void ElementWidths(int value, int n, int elements, int maxWidth, bool noNarrow, int* out);
// The element widths between the guards, the way the row reads.
std::vector<int> Rss14Elements(long long value);   // 42 elements
std::vector<int> LimitedElements(long long value); // 42 elements
// A GTIN-14 from "01" + 14 digits, "(01)" + 14 digits, 14 or 13 digits; the
// check digit must be right (13 digits: it is added). Empty when not one.
std::string ParseGtin(const std::string& text);

}  // namespace rss
