// Wirelo, the print-server client library, as the output channel calls it:
// it is loaded at run time from "Wirelo.dll" beside the driver, so this
// header gives only the entry point types.
#pragma once
#include <windows.h>

// Received data (type 2) and connection events (types 0, 1) reach the
// owner through this callback, on the thread that calls the library.
typedef int(WINAPI* WireloReceiveFn)(int type, const void* data, int length);

typedef int(WINAPI* Wirelo_InitServerFn)(HWND owner, int port, WireloReceiveFn callback);
typedef int(WINAPI* Wirelo_InitClientFn)(HWND owner, const char* host, int port, WireloReceiveFn callback,
                                         int* clientId);
// 0 when connected; clientId receives the client's number.
typedef int(WINAPI* Wirelo_ExInitClientFn)(HWND owner, const char* host, int port, WireloReceiveFn callback,
                                           int reserved1, int* clientId, int reserved2, int timeoutSeconds);
typedef int(WINAPI* Wirelo_RegisterCallbackFn)(int clientId, WireloReceiveFn callback);
typedef int(WINAPI* Wirelo_DataProcessedFn)(int clientId);
typedef int(WINAPI* Wirelo_ExitServerFn)();
typedef int(WINAPI* Wirelo_ExitClientFn)(int clientId);
// 0 when the whole block was sent.
typedef int(WINAPI* Wirelo_SendDataFn)(int clientId, const void* data, int length);
typedef int(WINAPI* Wirelo_SetAbortFlagFn)(int clientId, int flag);
