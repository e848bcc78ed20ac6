// Picture files made into bitmaps for bitmap fields: Windows metafiles
// (placeable and plain) and bitmaps, PCX, Microsoft Paint (versions 1 and
// 2), the monochrome B format, and JPEG and GIF through the outside reader
// Imagrel when it is loaded. The parsing is plain code over a file's bytes;
// the GDI part only makes the bitmap and hands it on with its palette.
// Every reader refuses a short or wrong file with 0 and reads nothing past
// its buffer.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tg {

using FileBytes = std::vector<std::uint8_t>;

// ---- File layouts.
constexpr std::size_t kBmpFileHeaderSize = 14;
constexpr std::size_t kBmpBitsOffsetAt = 10;
constexpr std::uint32_t kPlaceableMetafileKey = 0x9AC6CDD7u;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kMetafileProbeSize = 24;
constexpr std::size_t kPcxHeaderSize = 128;
constexpr std::uint8_t kPcxManufacturer = 10;
constexpr std::uint8_t kPcxRunLength = 1;
constexpr std::uint8_t kPcxPaletteMarker = 12;
constexpr std::size_t kPcxPaletteTail = 769;  // the marker and 256 RGB triples
constexpr std::size_t kPaintHeaderSize = 32;
constexpr std::size_t kBFormatHeaderSize = 152;
constexpr std::uint32_t kBFormatNativeOrder = 128;
constexpr std::uint8_t kBFormatRunByte = 0xF6;
// Paint and B format pictures keep at most this many bytes of rows.
constexpr std::size_t kMonoPictureMaxBytes = 58000;
// A plain metafile is played into this many pixels of this logical area.
constexpr int kPlainMetafilePixels = 500;
constexpr int kPlainMetafileExtent = 2000;
// A placeable metafile takes this share (%) of the label's width or length.
constexpr int kMetafileLabelShare = 90;
// Sides beyond this many pixels, and pictures of more pixels, are refused
// before memory or GDI is asked: a display bitmap of that many pixels is
// still well under the address space.
constexpr int kPictureMaxSide = 32767;
constexpr long long kPictureMaxPixels = 1LL << 25;

enum class PictureFormat { None, Metafile, Bitmap, Gif, Jpeg, Pcx, BFormat, Paint };

// The reader a file goes to, by its upper-cased path and its first bytes
// (up to 152), as LoadGraphicFile tries them; a bitmap file whose header is
// neither 40 nor 12 bytes goes on to the other readers.
PictureFormat ClassifyPictureFile(const std::string& upperPath, const FileBytes& head, bool imagrelLoaded);
bool HasExtension(const std::string& upperPath, const char* extension);

// ---- Windows bitmaps.
// A 12-byte core header and its 3-byte colour entries as a 40-byte header
// (planes 1, other fields 0) with 4-byte entries; empty when short.
FileBytes CoreToInfoHeader(const std::uint8_t* core, std::size_t size);
// The header part of a bitmap file (between the file header and the bits)
// as a 40-byte header with its colour table; empty when the file is short,
// the offset of the bits lies outside it or the header is neither form.
// *headerSize is the size the file gave (0 when unreadable).
FileBytes BmpInfoHeader(const FileBytes& file, std::uint32_t* bitsOffset, std::uint32_t* headerSize);
// A packed DIB of the info header and the bits that start at bitsOffset;
// empty when the file does not hold every row the header asks for.
FileBytes PackBmpBits(const FileBytes& file, const FileBytes& infoHeader, std::uint32_t bitsOffset);

// ---- PCX.
// The picture as a packed DIB (40-byte header, colour table, bottom-up
// rows); empty for a wrong or short header.
FileBytes DecodePcx(const FileBytes& file);
// The fixed palette of version 3 files (16 RGB triples).
const std::uint8_t* PcxVersion3Palette();

// ---- Monochrome pictures (Paint, B format): rows top-down, each rowBytes
// (even) long; bits 1 are white.
struct MonoPicture {
    int width = 0, height = 0;
    int rowBytes = 0;
    std::vector<std::uint8_t> bits;
};
bool DecodePaint(const FileBytes& file, MonoPicture& out);
bool DecodeBFormat(const FileBytes& file, MonoPicture& out);

// ---- Metafiles.
// The metafile's records walk from its header to its end record inside the
// data: a damaged one is no metafile to play.
bool ValidMetafileBits(const std::uint8_t* data, std::size_t size);
struct PlaceableBounds {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
};
bool ReadPlaceableBounds(const FileBytes& file, PlaceableBounds& out);
// The size (label units) a placeable metafile of W x H units gets on a
// label of that width and length; 0 x 0 for an empty box.
SIZE PlaceableTargetSize(int boxWidth, int boxHeight, int labelWidth, int labelLength);

// ---- Where a loaded picture goes: the bitmap field maker (or the graphic
// dialog's pending picture). It takes the bitmap and the current palette.
class PictureSink {
public:
    virtual ~PictureSink() = default;
    // 1 when the bitmap was taken; else the caller still owns nothing of it
    // (the sink deletes what it refused).
    virtual int SetPastedPicture(HBITMAP bitmap, const RECT* rect) = 0;
};

// The palette that goes with a bitmap being handed on; null when none.
void SetCurrentPalette(HPALETTE palette);
HPALETTE CurrentPalette();
// Takes the palette out of the slot: the slot is null afterwards.
HPALETTE TakeCurrentPalette();

// ---- The readers (GDI part).
int LoadGraphicFile(const char* path, PictureSink& sink);
// colour 1: a bitmap compatible with the display; 0: monochrome.
HBITMAP LoadMetafileAsBitmap(const char* path, int colour);
HBITMAP LoadMetafileBytesAsBitmap(const FileBytes& file, int colour);
int LoadDibFile(const FileBytes& file, const FileBytes& infoHeader, std::uint32_t bitsOffset, PictureSink& sink);
HBITMAP LoadPcxBitmap(const FileBytes& file, HWND window);
int LoadPaintFile(const FileBytes& file, PictureSink& sink);
int LoadBFormatFile(const FileBytes& file, PictureSink& sink);
HBITMAP MonoPictureBitmap(const MonoPicture& picture);
// A bitmap of a packed DIB: a one-bit one monochrome, others compatible with
// the window's display with the palette realised; null when it is short.
HBITMAP PictureBitmapFromDib(const FileBytes& dib, HWND window, HPALETTE palette);
HPALETTE TrueColourPalette();
// The configured graphics directory, or the program directory.
std::string GetGraphicDirectory();

// ---- Imagrel, the outside JPEG and GIF reader.
constexpr char kImagrelFile[] = "Imagrel.dll";
int LoadImagrel();
// The same for a library of another name (1 when both entry points exist).
int LoadImagrel(const char* file);
void UnloadImagrel();
int JpegReaderAvailable();
// An open-file filter text ("|"-separated pairs) with the pair inserted
// before its last pair, or appended when it has fewer than three "|".
std::string InsertFilterPair(const std::string& filter, const std::string& pair);
// While Imagrel is loaded: the JPEG and GIF pair (language text 2004)
// inserted so; the text unchanged otherwise.
void AddPictureReaderFilter(std::string& filter);

}  // namespace tg
