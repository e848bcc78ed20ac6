// The output channel of the command-language drivers: a port name becomes a
// print-server connection, a spooler job, a serial port, a parallel or USB
// device or a file; writes retry through a dialog and pump the caller's
// messages; the caller can cancel. Every driver that links this library has
// its own channel table.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_driver_contract.h"

namespace tgchan {

// A channel is named by its record's memory handle.
typedef HGLOBAL Channel;

enum ChannelKind : int {
    kKindFile = 0,
    kKindSerial = 1,
    kKindDevice = 2,
    kKindSpooler = 3,
    kKindPrintServer = 5,
};

// Called with (device text, channel) when a write fails; answers 2 to
// cancel, anything else to retry.
typedef int (*WriteErrorCallback)(const char* device, Channel channel);

struct PortOpenRequest {
    const char* port;
    const char* document;
    int overwrite;       // create the file anew; else append
    Channel kept;        // a kept channel is answered as it is
    int spooler;         // look for a Windows printer by its port name
    DWORD timeoutMs;     // print-server connection
};

constexpr int kMaxChannels = 64;
constexpr int kRingSize = 16384;
constexpr DWORD kDefaultTimeoutMs = 20000;

Channel PortOpen(const PortOpenRequest* request);
Channel PortOpenByNameEx(const char* port, const char* document, int overwrite, Channel kept, int spooler);
Channel PortOpenByName(const char* port, const char* document, int overwrite, Channel kept);
// Bytes written; 0 on failure, abort, a failed channel or an unknown one.
WORD PortWrite(Channel channel, const void* data, WORD length);
int PortStartPage(Channel channel);
int PortEndPage(Channel channel);
// A kept, sound channel stays open (answered); otherwise closed (0).
Channel PortRelease(Channel channel);
int PortClose(Channel channel);
int PortSetKeepOpen(int flag, Channel channel);
int PortSetStatusCallback(Channel channel, DriverServiceCallbackFn callback);
int PortSetErrorCallback(Channel channel, WriteErrorCallback callback, void* user);
// channel 0: the first channel of the table.
int PortSetAbort(Channel channel, int flag);
int PortKind(Channel channel);  // -1 for an unknown channel

// The write-error dialog "Critical Error!" that the drivers install: Retry
// (1) clears the int behind the user pointer, Cancel (2) or ten seconds
// without an answer sets it to 1.
int ShowCriticalError(const char* device, Channel channel);
// The same dialog for a port that could not be opened at all.
int ShowOpenError(const char* device, int* cancelled);

// Bytes received from the print server since the last call (at most max).
int PortReadReceived(void* out, int max);

// ---- Serial port objects (results: 0, -1 system, -2 not open, -3 already
// open, -4 unknown object, -5 aborted).
HGLOBAL SerialNew(int inQueue, int outQueue);
int SerialOpenChannel(HGLOBAL object, int portIndex, int settings, int flow);
int SerialWrite(HGLOBAL object, const void* data, int length, DWORD* lineStatus);
int SerialSetAbortFlag(HGLOBAL object, volatile LONG* flag);
int SerialClose(HGLOBAL object);
int SerialFree(HGLOBAL object);
// A queue that does not drain for this long fails the write.
constexpr DWORD kSerialStallMs = 60000;
constexpr DWORD kSerialChunkMs = 1800000;

// ---- Port names.
bool IsComPortName(const char* name);
bool IsLptOrUsbPortName(const char* name);
bool ParseIpPortName(const char* name, std::string* host, int* port);
bool FindSpoolerPrinter(std::string* printer, const char* port);
// "COMn" -> [ports] "COMn:" of WIN.INI, parsed.
bool ReadComSettings(const char* name, int* index, int* settings, int* flow);
// "9600,n,8,1,X": settings = baud index x 32 + parity x 8 + two-stop x 4 +
// data code; flow 0 none, 1 XON/XOFF, 2 hardware.
bool ParseComSettings(const char* text, int* settings, int* flow);
const char* PathFileName(const char* path);
std::string StripFolderAndExtension(const char* path);

// ---- Library attach and detach: the driver's DllMain calls this. The
// print-server library "Wirelo.dll" beside the driver is bound on first use
// and freed at detach.
BOOL DriverDllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

}  // namespace tgchan
