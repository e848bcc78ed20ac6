// Long-data blocks: the strings a file record cuts short, as tagged chunks.
#include <cstring>
#include <new>

#include "files_internal.h"

namespace tg {

namespace {

// The length counts the closing zero: "ABC" makes a head with length 4 and four bytes of text. The
// position is kept as an index because resize may move the buffer.
void AppendChunk(std::vector<std::uint8_t>& out, std::uint8_t type, const std::string& text) {
    std::size_t at = out.size();
    out.resize(at + sizeof(LongDataChunkHead) + text.size() + 1);
    PutLongDataChunkHead(out.data() + at, type, static_cast<std::uint32_t>(text.size() + 1));
    std::memcpy(out.data() + at + sizeof(LongDataChunkHead), text.c_str(), text.size() + 1);
}

// Gives the full text whether it stands in the field or behind a key. Text in the field is read
// for at most 78 characters, so it need not end in a zero; null gives an empty string.
std::string PlainOrRef(const char* text) {
    if (!text) return {};
    if (HoldsLongValueRef(text)) return files::BlockText(LongValueKey(text));
    return std::string(text, strnlen(text, 78));
}

}  // namespace

// Goes through a local copy because chunks follow texts of any length and need not be aligned.
void PutLongDataChunkHead(void* chunk, std::uint8_t type, std::uint32_t length) {
    LongDataChunkHead h{kChunkTag, type, {0, 0}, length};
    std::memcpy(chunk, &h, sizeof h);
}

// Appends the chunks in the order reference, value, mask, end. They are gathered in a local block
// first, so out is unchanged when memory runs out. True with nothing appended means that there was
// nothing long to store.
bool BuildLongDataBytes(std::vector<std::uint8_t>& out, void* slot, const char* value, const char* mask, int clear) {
    try {
        std::vector<std::uint8_t> block;
        std::uint32_t last = 0;
        // A reference whose key has no block is skipped, not reported.
        if (slot && HoldsLongValueRef(slot) && files::KeyHasBlock(LongValueKey(slot))) {
            std::string text = files::BlockText(LongValueKey(slot));
            AppendChunk(block, kChunkRef, text);
            last = static_cast<std::uint32_t>(text.size() + 1);
        }
        std::string v = PlainOrRef(value), m = PlainOrRef(mask);
        // A string of exactly kShortTextMax characters stays in the record alone; one more makes a
        // chunk.
        if (value && v.size() > kShortTextMax) {
            AppendChunk(block, kChunkValue, v);
            last = static_cast<std::uint32_t>(v.size() + 1);
        }
        if (mask && m.size() > kShortTextMax) {
            AppendChunk(block, kChunkMask, m);
            last = static_cast<std::uint32_t>(m.size() + 1);
        }
        if (block.empty()) return true;
        std::size_t at = block.size();
        block.resize(at + sizeof(LongDataChunkHead) + 1);
        // The end chunk repeats the length of the chunk before it, although a single byte follows.
        // A value of 300 characters gives 301 in both heads.
        PutLongDataChunkHead(block.data() + at, kChunkEnd, last);
        block[at + sizeof(LongDataChunkHead)] = kLongDataEndByte;
        out.insert(out.end(), block.begin(), block.end());
        // The file record's copy of the slot keeps the magic, never a key.
        if (clear && slot && HoldsLongValueRef(slot)) std::memset(static_cast<std::uint8_t*>(slot) + 4, 0, 4);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Null means either nothing to store or a failure; only *failed tells them apart. The returned
// block belongs to the caller.
HGLOBAL BuildLongData(void* slot, const char* value, const char* mask, int clear, bool* failed) {
    if (failed) *failed = false;
    std::vector<std::uint8_t> bytes;
    if (!BuildLongDataBytes(bytes, slot, value, mask, clear)) {
        if (failed) *failed = true;
        return nullptr;
    }
    if (bytes.empty()) return nullptr;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    void* p = mem ? GlobalLock(mem) : nullptr;
    if (!p) {
        if (mem) GlobalFree(mem);
        if (failed) *failed = true;
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

// Reads such a block back: references become new keyed blocks, values and masks go to the caller's
// buffers. It returns 1 when done and 0 after showing a message. With keep set, the slot's old
// block is not freed.
int GetLongData(const void* block, std::size_t size, void* slot, char* valueOut, char* maskOut, int keep) {
    const auto* p = static_cast<const std::uint8_t*>(block);
    // Too short for a head and one byte of text, which counts as no long data rather than an
    // error.
    if (size < 9) return 1;
    std::uint32_t madeKey = 0;
    auto fail = [&](const char* word) {
        files::ErrorMessage(word);
        // Frees the block made during this call and empties the slot, so that the slot never names
        // a freed key.
        if (madeKey) {
            FreeKeyedGlobal(madeKey);
            std::memset(slot, 0, sizeof(LongValueRef));
        }
        return 0;
    };
    std::size_t pos = 0;
    while (size - pos >= 9) {
        LongDataChunkHead h;
        std::memcpy(&h, p + pos, sizeof h);
        pos += sizeof h;
        // Must come before the length test: an end chunk may say 301 with one byte left, and would
        // be refused as damaged.
        if (h.type == kChunkEnd && h.tag == kChunkTag) return 1;
        if (h.tag != kChunkTag || h.length > size - pos) return fail("Get Long Data: Bad Data Block");
        const char* data = reinterpret_cast<const char*>(p + pos);
        // Stops at the chunk's end if the text has no closing zero.
        std::size_t textLen = strnlen(data, h.length);
        switch (h.type) {
        case kChunkRef: {
            if (!slot) break;
            if (!keep && HoldsLongValueRef(slot)) FreeKeyedGlobal(LongValueKey(slot));
            if (madeKey) FreeKeyedGlobal(madeKey), madeKey = 0;
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, textLen + 1);
            char* t = mem ? static_cast<char*>(GlobalLock(mem)) : nullptr;
            if (!t) {
                if (mem) GlobalFree(mem);
                // The slot's old block may just have been freed, so its key must not remain.
                std::memset(slot, 0, sizeof(LongValueRef));
                return fail("long data:GlobalAlloc");
            }
            std::memcpy(t, data, textLen);
            t[textLen] = 0;
            GlobalUnlock(mem);
            madeKey = KeyFromGlobal(mem);
            StoreLongValueRef(slot, madeKey);
            break;
        }
        case kChunkValue:
        case kChunkMask: {
            char* outText = h.type == kChunkValue ? valueOut : maskOut;
            if (!outText) break;
            // Longer text is cut, and a zero is added after it: the buffers need room for
            // kValueMax + 1 bytes.
            std::size_t n = textLen < kValueMax ? textLen : kValueMax;
            std::memcpy(outText, data, n);
            outText[n] = 0;
            break;
        }
        default: return fail("Get Long Data: Bad Data Block");
        }
        pos += h.length;
    }
    // Data that runs out without an end chunk is accepted too.
    return 1;
}

}  // namespace tg
