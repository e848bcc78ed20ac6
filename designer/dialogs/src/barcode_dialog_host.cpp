// The barcode dialog's host defaults (millimetres, text menus) and the
// small rules of the dialog that need no window.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "tg_barcode_dialog.h"
#include "tg_colour_choice.h"
#include "tg_seam.h"
#include "tg_text_style.h"

namespace tg {
namespace {

Seam<BarcodeDialogHost> g_host{"BarcodeDialogHost"};
constexpr int kMaxDisplay = 0x7FFF;
constexpr int kNoCountingDifference = 100;  // pixels

}  // namespace

void SetBarcodeDialogHost(BarcodeDialogHost* host) { g_host.Install(host); }
BarcodeDialogHost& BarcodeDialogHostServices() { return g_host.Get(); }

std::string BarcodeDialogHost::FormatDisplay(int display) {
    char s[24];
    std::snprintf(s, sizeof s, "%d.%d", display / 10, display % 10);
    return s;
}

bool BarcodeDialogHost::ParseDisplay(const std::string& text, int* display) {
    int whole = 0, tenth = 0, digits = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > kMaxDisplay) return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) tenth = text[i++] - '0';
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (!digits || i != text.size()) return false;
    *display = whole * 10 + tenth;
    return true;
}

std::string ResolveMaskEscapes(const std::string& mask, const std::string& content) {
    std::string out = mask;
    for (size_t i = 0; i < out.size() && i < content.size(); ++i) ResolveEscapedCode(&out[i], &mask[i], &content[i]);
    return out;
}

int BarcodeDialogHost::ChooseColour(HWND owner, const std::vector<COLORREF>& colours, int current) {
    return ChooseDriverColour(owner, colours, current);
}

int ChooseMenuBitmapSize(const int heights[kMenuBitmapSizes], int menuHeight) {
    int best = 0, bestDifference = kNoCountingDifference;
    for (int i = 0; i < kMenuBitmapSizes; ++i) {
        const int difference = std::abs(heights[i] - menuHeight);
        if (difference < bestDifference) {
            best = i;
            bestDifference = difference;
        }
    }
    return best;
}

}  // namespace tg
