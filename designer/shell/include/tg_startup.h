// Tagdesk's life from its entry point to its exit code: start-up in order,
// the message loop, shut-down in reverse order, the restart after a change
// of language, the shell's bitmaps and the optional libraries.
#pragma once
#include <windows.h>

#include <string>

namespace tg {

// The optional libraries in the shell state's order.
enum OptionalLibrary {
    kLibPdf417 = 0,
    kLibDataMatrix = 1,
    kLibPharmacode = 2,
    kLibQrCode = 3,
    kLibMaxiCode = 4,
    kLibTwain = 5,
    kLibRss = 6,
    kOptionalLibraryCount = 7,
};

// The shell bitmaps by name, in the shell state's order.
constexpr int kShellBitmapCount = 31;
const char* ShellBitmapName(int index);
constexpr int kBitmapCheck = 0, kBitmapUncheck = 1, kBitmapDisable = 2, kBitmapAlignLeft = 3;

// The named mutex held for the whole run.
constexpr char kProgramMutex[] = "TAGMAROMUTEX";
// How long a restarted program waits for the old one to end.
constexpr DWORD kRestartWaitMs = 20000;
// The word a restart appends to the command line.
constexpr char kRestartWord[] = "#R";

int AppMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
int AppInit(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
int AppRun(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int show);
int StartUp(HINSTANCE instance, const char* commandLine);

int InitMainWindowClass(HINSTANCE instance);
int LoadMainAccelerators(HINSTANCE instance);
void LoadShellBitmaps(HINSTANCE instance);
void DeleteShellBitmaps();
void LoadOptionalLibraries();
void UnloadOptionalLibraries();
void FreeShellResources();
void QuitServerProgram();
int CallOptionalHook(HWND window, int event, int a, int b);

// The label named first on a command line: in double quotes up to the
// next quote (or the end), else up to the first blank; "" for options only.
std::string FirstCommandWord(const char* commandLine);
// True when the command line ends with the restart word.
bool IsRestartCommandLine(const char* commandLine);
// "Printer driver not found: " and the name.
int ShowDriverNotFound(const char* driverName);
void DrvSetCharTable(int table);

}  // namespace tg
