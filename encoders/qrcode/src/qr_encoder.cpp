#include "qr_encoder.h"

#include <set>

#include "qr_ecc.h"

namespace squarel {
namespace {

// Runs the automatic segmentation until the count indicator lengths it
// assumed are those of the version it needs. A version tried before ends
// the repetition, so that Micro QR cannot swing between two versions.
bool AutoSegmentSettled(const std::string& text, Model model, int level, Segmentation& seg, int& version) {
    int assumed = 0;
    std::set<int> tried;
    for (;;) {
        tried.insert(assumed);
        if (!AutoSegment(text, model, assumed, seg)) return false;
        version = ChooseAnyVersion(model, seg.segments, level);
        if (version < 0) return true;
        const bool again = model == Model::Micro ? version != assumed
                                                 : VersionClass(version) > VersionClass(assumed);
        if (!again || tried.count(version)) return true;
        assumed = version;
    }
}

}  // namespace

bool Segmentize(const std::string& text, Model model, int level, int mode, Segmentation& seg, int& version) {
    version = -1;
    // Mixed mode needs a marker first; other texts are segmented automatically.
    if (mode == kMixed && (text.empty() || text[0] != '>')) mode = kAutomatic;
    bool ok;
    switch (mode) {
        case kNumeric: case kAlphanumeric: case kByte: case kKanji:
            ok = SingleSegment(text, static_cast<Mode>(mode - 1), seg);
            break;
        case kMixed:
            ok = ParseMixed(text, seg);
            break;
        default:
            return AutoSegmentSettled(text, model, level, seg, version) && version >= 0;
    }
    if (!ok) return false;
    version = ChooseAnyVersion(model, seg.segments, level);
    return version >= 0;
}

bool SplitAutomatic(const std::string& text, Model model, Segmentation& seg) {
    int version;
    return AutoSegmentSettled(text, model, LevelL, seg, version);
}

bool EncodeSymbol(const std::string& text, Model model, int level, int mode, int mask, Symbol& out) {
    if (!Segmentize(text, model, level, mode, out.segmentation, out.version)) return false;
    const std::vector<uint8_t> data = DataCodewords(model, out.version, level, out.segmentation);
    const BitBuffer sequence = FinalSequence(model, out.version, level, data);
    Matrix placed = FunctionPatterns(model, out.version);
    PlaceSequence(placed, model, sequence);
    out.matrix = ChooseMask(placed, model, out.version, level, mask);
    return true;
}

}  // namespace squarel
