// The command router and the two mode handlers: which handler each command
// id of the main window reaches, and the lParam markers of the commands.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// Markers in the low 16 bits of a command's lParam.
constexpr int kMarkerOutsidePrint = 0x4321;  // a print another program asked for
constexpr int kMarkerSecondary = 0x1234;     // right click on a toolbar button, SAVE 1
// The NOSAME count set by a print command of a request.
constexpr std::uint16_t kNoSameForPrintCommand = 0x7FFF;
// Commands without a resource name of their own.
constexpr int kDriverCommand = 700;
constexpr int kDockCommandFirst = 800, kDockCommandLast = 803;
constexpr int kEditFieldCommand = 820;

// How a command id is handled in a mode: by its handler, or not at all.
enum class CommandRoute { None, Handled };
CommandRoute EditCommandRoute(int id);
CommandRoute PrintCommandRoute(int id);

// The command of item `item` of Tools toolbar 1, 2 or 3 (266, 522, 779); 0
// for none. On toolbar 3, zoom in becomes zoom out with the modifier.
int ToolbarItemCommand(int toolbar, int item, bool zoomOut);

class FileCommandShell;
// The frame's part of the file commands: the wait cursor and the frame of
// the mode after a label was read.
FileCommandShell& FrameFileCommands();

void EditModeCommand(HWND window, int id, LPARAM lp);
void PrintModeCommand(HWND window, int id, LPARAM lp);

}  // namespace tg
