// Test helpers: scratch folders, bitmaps written as BMP files, and the
// decoders and renderers of the Linux host, started from inside Wine.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace tgtest {

// A fresh folder for one test, under the build tree; Windows path.
std::string TempDir(const std::string& name);

// Waits until done() holds, asking it again every few milliseconds; false
// when it still does not after timeoutMs.
bool WaitUntil(const std::function<bool()>& done, unsigned timeoutMs);
// Waits until the file is there with something in it and its writer has
// closed it (it opens with no sharing); false after timeoutMs.
bool WaitForClosedFile(const std::string& path, unsigned timeoutMs);
// Deletes the file, waiting while another program has it open (a delete
// then fails); false when it is still there after timeoutMs.
bool DeleteClosedFile(const std::string& path, unsigned timeoutMs);
// Puts the file's last-write time an hour back, so that a later write shows
// as a change without waiting for the clock.
bool SetWriteTimeBack(const std::string& path);

// Windows path -> host path (through Wine's own mapping).
std::string UnixPath(const std::string& winPath);

struct UnixResult {
    int exitCode = -1;       // -1: the command did not finish in time
    std::string output;      // stdout and stderr together
};
// Runs a /bin/sh command line on the host and waits for it.
UnixResult RunUnix(const std::string& shellCommand, unsigned timeoutMs = 60000);

// Writes a bitmap (any format) as a 24-bit BMP file.
bool SaveBitmap(HBITMAP bmp, const std::string& path);
// Writes width x height pixels, black where isBlack says so, as a 24-bit BMP.
bool SavePixels(int width, int height, const std::function<bool(int, int)>& isBlack,
                const std::string& path);

struct Decoded {
    std::string format;  // as the decoder names it ("Code128", "QR-Code" ...)
    std::string text;    // with control characters escaped as <GS> etc.
};
// ZXingReader -1 -escape [extra] file; an empty list when it finds nothing.
std::vector<Decoded> ZXingRead(const std::string& winPath, const std::string& extraArgs = "");
// zbarimg -q file; TYPE:text lines.
std::vector<Decoded> ZbarRead(const std::string& winPath);

// zxing-wasm on a whole page (DataBar Limited and stacked forms, MaxiCode,
// several symbols at once); format and plain text of each symbol.
std::vector<Decoded> ZxingWasmRead(const std::string& winPath);

// Renders a ZPL stream into a PNG with the npm ZPL renderer; false when
// the renderer is missing or fails.
bool RenderZpl(const std::string& zpl, double widthMm, double heightMm, int dotsPerMm,
               const std::string& pngWinPath);

// A SQLite file made by the host's sqlite3 from the statements (any old
// file is replaced); false when sqlite3 fails.
bool MakeSqliteFile(const std::string& winPath, const std::string& statements);
// The ODBC connection string of that file through the host's SQLite driver.
std::string SqliteConnection(const std::string& winPath);

// Quotes a string for /bin/sh.
std::string ShellQuote(const std::string& s);

}  // namespace tgtest
