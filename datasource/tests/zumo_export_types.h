// The shapes of Zumo_UI.dll's exports as an outside program declares them
// to call them through GetProcAddress.
#pragma once
#include <windows.h>

namespace zumotest {

// Declares one function pointer type per call signature, so that a test can cast what
// GetProcAddress returns and call it. SessionHandle has no body because callers just hand back the
// pointer an OpenSessionFn gave them. The Hs types take that handle as their first argument, the
// Plain types take none, and ComFn returns an HRESULT for the DLL entry points. The casts are
// unchecked, so each signature has to match its export exactly.
struct SessionHandle;
using OpenSessionFn = SessionHandle*(WINAPI*)();
using HsFn = long(WINAPI*)(SessionHandle*);
using HsTextFn = long(WINAPI*)(SessionHandle*, const char*);
using HsOutFn = long(WINAPI*)(SessionHandle*, char*);
using HsRowFn = long(WINAPI*)(SessionHandle*, char*, const char*, const char*);
using HsTwoFn = long(WINAPI*)(SessionHandle*, const char*, const char*);
using HsModifyFn = long(WINAPI*)(SessionHandle*, const char*, const char*, const char*, const char*);
using HsTypeFn = long(WINAPI*)(SessionHandle*, long, char*);
using HsQueryFn = long(WINAPI*)(SessionHandle*, const char*, long, char*);
using HsGetBinFn = long(WINAPI*)(SessionHandle*, const char*, const char*, const char*, BYTE*, long, long*);
using HsPutBinFn = long(WINAPI*)(SessionHandle*, const char*, const char*, const char*, const BYTE*, long);
using HsListFn = long(WINAPI*)(SessionHandle*, HWND, BOOL);
using HsColsFn = long(WINAPI*)(SessionHandle*, HWND, const char*, BOOL);
using PlainFn = long(WINAPI*)();
using PlainTextFn = long(WINAPI*)(const char*);
using PlainOutFn = long(WINAPI*)(char*);
using PlainRowFn = long(WINAPI*)(char*, const char*, const char*);
using PlainTypeFn = long(WINAPI*)(long, char*);
using ComFn = HRESULT(STDAPICALLTYPE*)();

}  // namespace zumotest
