// Texts measured for the command server under the real-size mapping, in
// the main window's device context, and the fonts of text fields.
#include "command_host.h"

#include "tg_field_record.h"
#include "tg_paragraphs.h"
#include "tg_text_style.h"

namespace tagdesk {

SIZE PortCommandView::MeasureText(const tgcmd::TextMeasure& m) {
    HWND main = TagdeskMainWindow();
    HDC dc = GetDC(main);
    SIZE size{0, 0};
    if (!dc) return size;
    const int saved = SaveDC(dc);
    tg::TextMeasureServices().SetLabelMapping(dc, tg::kViewRealSize);
    if (m.kind == tg::kKindMultiText)
        tg::MeasureMultiLineText(dc, m.font, m.widthWord, m.heightWord, m.styleWord, &size, m.text.c_str(),
                                 m.heightIndex, 0, m.rotation, m.face.c_str());
    else
        tg::MeasureStyledText(dc, m.font, m.widthWord, m.heightWord, m.styleWord, &size, m.text.c_str(),
                              m.heightIndex, m.rotation, m.face.c_str());
    RestoreDC(dc, saved);
    ReleaseDC(main, dc);
    return size;
}

void ModelCommandLabel::SetFieldFontOverride(int index, const std::string& face) {
    tg::SetFieldFontOverride(index, face.c_str());
}
void ModelCommandLabel::FitDriverFontSizes(int font, std::uint16_t& widthWord, std::uint16_t& heightWord) {
    tg::FitDriverFontSizes(font, &widthWord, &heightWord);
}

}  // namespace tagdesk
