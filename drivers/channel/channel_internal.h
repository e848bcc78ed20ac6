// Shared inside the channel library: the handle table and the records.
#pragma once
#include "tg_channel.h"

namespace tgchan {

struct ChannelRecord {
    HANDLE os;                 // file or device, serial object, printer, or 1
    HGLOBAL self;              // also the channel handle
    int inQueue, outQueue;
    int kind;
    DriverServiceCallbackFn status;
    int failed;
    int keepOpen;
    UINT savedErrorMode;
    char device[MAX_PATH + 16];
    WriteErrorCallback errorCallback;
    void* errorUser;
    DWORD dialogOpenedTick;
    volatile LONG abort;
    char dialogDevice[MAX_PATH + 16];
};

struct SerialPort {
    DWORD version;
    int open;
    int inQueue, outQueue;
    DCB dcb;
    HANDLE port;
    volatile LONG* abortFlag;
    DWORD lineStatus;
};

// Movable zeroed block, locked for its life and entered in the table with
// what it holds.
enum TableTag { kTagChannel = 1, kTagSerial = 2 };
void* TableAlloc(std::size_t size, TableTag tag, HGLOBAL* handle);
void* TableFind(HGLOBAL handle, TableTag tag);
void TableFree(HGLOBAL handle);  // removes, unlocks and frees
HGLOBAL TableFirst(TableTag tag);

ChannelRecord* FindChannel(Channel channel);

}  // namespace tgchan
