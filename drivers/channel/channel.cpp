// Channel table, opening by port name, writing with retry, closing.
#include <cstring>

#include "channel_internal.h"
#include "tg_pump.h"

#include <winspool.h>
#include "tg_wirelo.h"

namespace tgchan {

namespace {

struct TableEntry {
    HGLOBAL handle;
    void* pointer;
    TableTag tag;
};
TableEntry g_table[kMaxChannels];
int g_count = 0;

// ---- The print-server library, bound on first use.
struct PrintServer {
    bool tried = false;
    HMODULE library = nullptr;
    Wirelo_ExInitClientFn exInitClient = nullptr;
    Wirelo_DataProcessedFn dataProcessed = nullptr;
    Wirelo_SetAbortFlagFn setAbortFlag = nullptr;
    Wirelo_SendDataFn sendData = nullptr;
    Wirelo_ExitClientFn exitClient = nullptr;
    int client = 0;
    HGLOBAL ringMemory = nullptr;
    struct Ring {
        int count, write, read;
        unsigned char buffer[kRingSize];
    }* ring = nullptr;
};
PrintServer g_server;
HMODULE g_driverModule = nullptr;

template <class Fn> bool Bind(HMODULE m, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    return *out != nullptr;
}

void UnbindPrintServer() {
    if (g_server.library) FreeLibrary(g_server.library);
    g_server = PrintServer{};
    g_server.tried = true;
}

bool BindPrintServer() {
    if (g_server.library) return true;
    if (g_server.tried) return false;
    g_server.tried = true;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(g_driverModule, path, MAX_PATH);
    std::string file(path, n);
    file = file.substr(0, file.find_last_of('\\') + 1) + "Wirelo.dll";
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    HMODULE m = LoadLibraryA(file.c_str());
    if (!m) return false;
    g_server.library = m;
    FARPROC unused;
    bool all = Bind(m, "Wirelo_InitServer", &unused) && Bind(m, "Wirelo_InitClient", &unused) &&
               Bind(m, "Wirelo_ExInitClient", &g_server.exInitClient) &&
               Bind(m, "Wirelo_RegisterCallback", &unused) &&
               Bind(m, "Wirelo_DataProcessed", &g_server.dataProcessed) && Bind(m, "Wirelo_ExitServer", &unused) &&
               Bind(m, "Wirelo_ExitClient", &g_server.exitClient) && Bind(m, "Wirelo_SendData", &g_server.sendData) &&
               Bind(m, "Wirelo_SetAbortFlag", &g_server.setAbortFlag);
    if (!all) UnbindPrintServer();
    return all;
}

int WINAPI ReceiveCallback(int type, const void* data, int length) {
    if (type == 0 || type == 1) return 1;
    if (type != 2) return 0;
    auto ring = g_server.ring;
    if (ring && data && length > 0 && ring->count + length <= kRingSize) {
        auto bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; i < length; ++i) {
            ring->buffer[ring->write] = bytes[i];
            ring->write = (ring->write + 1) % kRingSize;
        }
        ring->count += length;
    }
    if (g_server.dataProcessed && g_server.client) g_server.dataProcessed(g_server.client);
    return 0;
}

void FreeRing() {
    if (g_server.ringMemory) {
        GlobalUnlock(g_server.ringMemory);
        GlobalFree(g_server.ringMemory);
    }
    g_server.ringMemory = nullptr;
    g_server.ring = nullptr;
}

// ---- Opening by kind.

bool OpenPrintServer(ChannelRecord* rec, const std::string& host, int port, DWORD timeoutMs) {
    if (!BindPrintServer()) return false;
    FreeRing();
    g_server.ringMemory = GlobalAlloc(GHND, sizeof(PrintServer::Ring));
    g_server.ring = g_server.ringMemory ? static_cast<PrintServer::Ring*>(GlobalLock(g_server.ringMemory)) : nullptr;
    if (!g_server.ring) {
        FreeRing();
        return false;
    }
    int client = 0;
    if (g_server.exInitClient(GetActiveWindow(), host.c_str(), port, &ReceiveCallback, 0, &client, 0,
                              static_cast<int>(timeoutMs / 1000)) != 0) {
        FreeRing();
        return false;
    }
    g_server.client = client;
    if (g_server.ring->count) g_server.dataProcessed(client);
    rec->os = reinterpret_cast<HANDLE>(1);
    rec->kind = kKindPrintServer;
    return true;
}

bool OpenSpooler(ChannelRecord* rec, const char* port, const char* document) {
    std::string printer;
    if (!FindSpoolerPrinter(&printer, port)) return false;
    HANDLE h = nullptr;
    if (!OpenPrinterA(&printer[0], &h, nullptr)) return false;
    DOC_INFO_1A doc{};
    doc.pDocName = const_cast<char*>(document ? document : "");
    doc.pOutputFile = const_cast<char*>(port);
    // The printer must get the bytes exactly as the driver wrote them.
    doc.pDatatype = const_cast<char*>("RAW");
    if (!StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&doc))) {
        ClosePrinter(h);
        return false;
    }
    rec->os = h;
    rec->kind = kKindSpooler;
    return true;
}

bool OpenSerial(ChannelRecord* rec, const char* port) {
    int index = 0, settings = 0, flow = 0;
    if (!ReadComSettings(port, &index, &settings, &flow)) return false;
    HGLOBAL serial = SerialNew(512, 65536);
    if (!serial) return false;
    if (SerialOpenChannel(serial, index, settings, flow) != 0) {
        SerialFree(serial);
        return false;
    }
    SerialSetAbortFlag(serial, &rec->abort);
    rec->os = serial;
    rec->kind = kKindSerial;
    return true;
}

bool OpenDeviceOrFile(ChannelRecord* rec, const char* port, int overwrite, bool device) {
    const DWORD disposition = device ? OPEN_EXISTING : overwrite ? CREATE_ALWAYS : OPEN_ALWAYS;
    HANDLE h = CreateFileA(port, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A port that cannot be opened fails here rather than at the first write.
    if (h == INVALID_HANDLE_VALUE) return false;
    if (!device && !overwrite) SetFilePointer(h, 0, nullptr, FILE_END);
    rec->os = h;
    rec->kind = device ? kKindDevice : kKindFile;
    return true;
}

void CloseByKind(ChannelRecord* rec) {
    switch (rec->kind) {
    case kKindFile:
    case kKindDevice:
        if (rec->os && rec->os != INVALID_HANDLE_VALUE) CloseHandle(rec->os);
        break;
    case kKindSerial:
        SerialFree(static_cast<HGLOBAL>(rec->os));
        break;
    case kKindSpooler:
        EndDocPrinter(rec->os);
        ClosePrinter(rec->os);
        break;
    case kKindPrintServer:
        if (g_server.exitClient) g_server.exitClient(g_server.client);
        g_server.client = 0;
        FreeRing();
        break;
    }
    rec->os = nullptr;
}

// ---- Writing.

int ReportWriteError(const char* device, ChannelRecord* rec) {
    int answer;
    if (rec->errorCallback) {
        answer = rec->errorCallback(device, rec->self);
    } else {
        std::string text = std::string("Cannot write to device \"") + device + "\"";
        answer = MessageBoxA(nullptr, text.c_str(), "System Error", MB_ICONERROR | MB_RETRYCANCEL | MB_SYSTEMMODAL);
    }
    if (answer != IDCANCEL) return 1;
    if (rec->status) rec->status(DS_JOB_CANCELLED, 0);
    return 0;
}

DWORD WriteBlock(ChannelRecord* rec, const BYTE* data, DWORD length) {
    for (;;) {
        if (rec->abort) return 0;
        bool ok = false;
        DWORD done = 0;
        switch (rec->kind) {
        case kKindFile:
            ok = WriteFile(rec->os, data, length, &done, nullptr) && done == length;
            break;
        case kKindDevice: {
            done = 0;
            ok = true;
            while (ok && done < length) {
                DWORD n = 0;
                ok = WriteFile(rec->os, data + done, length - done, &n, nullptr) && n > 0;
                done += n;
            }
            break;
        }
        case kKindSerial: {
            DWORD status = 0;
            ok = SerialWrite(static_cast<HGLOBAL>(rec->os), data, static_cast<int>(length), &status) == 0;
            done = ok ? length : 0;
            break;
        }
        case kKindSpooler:
            ok = WritePrinter(rec->os, const_cast<BYTE*>(data), length, &done) && done == length;
            break;
        case kKindPrintServer:
            tg::PumpMessages(&rec->abort);
            ok = g_server.sendData && g_server.sendData(g_server.client, data, static_cast<int>(length)) == 0;
            done = ok ? length : 0;
            break;
        default:
            return 0;
        }
        if (ok) return done;
        if (!ReportWriteError(rec->device, rec)) return 0;
        // Retry: a cleared abort lets the next try through.
        rec->abort = 0;
        if (rec->kind == kKindSerial) SerialSetAbortFlag(static_cast<HGLOBAL>(rec->os), &rec->abort);
        if (rec->kind == kKindPrintServer) {
            if (g_server.setAbortFlag) g_server.setAbortFlag(g_server.client, 0);
            tg::PumpMessages(nullptr);
        }
    }
}

}  // namespace

// ---- Table.

void* TableAlloc(std::size_t size, TableTag tag, HGLOBAL* handle) {
    if (g_count >= kMaxChannels) return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, size);
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        return nullptr;
    }
    g_table[g_count++] = TableEntry{h, p, tag};
    *handle = h;
    return p;
}

void* TableFind(HGLOBAL handle, TableTag tag) {
    if (!handle) return nullptr;
    for (int i = 0; i < g_count; ++i)
        if (g_table[i].handle == handle && g_table[i].tag == tag) return g_table[i].pointer;
    return nullptr;
}

HGLOBAL TableFirst(TableTag tag) {
    for (int i = 0; i < g_count; ++i)
        if (g_table[i].tag == tag) return g_table[i].handle;
    return nullptr;
}

void TableFree(HGLOBAL handle) {
    for (int i = 0; i < g_count; ++i) {
        if (g_table[i].handle != handle) continue;
        for (int j = i + 1; j < g_count; ++j) g_table[j - 1] = g_table[j];
        --g_count;
        GlobalUnlock(handle);
        GlobalFree(handle);
        return;
    }
}

ChannelRecord* FindChannel(Channel channel) {
    return static_cast<ChannelRecord*>(TableFind(channel, kTagChannel));
}


// ---- Interface.

Channel PortOpen(const PortOpenRequest* request) {
    if (!request || !request->port) return nullptr;
    if (request->kept) return request->kept;
    HGLOBAL handle = nullptr;
    auto rec = static_cast<ChannelRecord*>(TableAlloc(sizeof(ChannelRecord), kTagChannel, &handle));
    if (!rec) return nullptr;
    rec->self = handle;
    rec->inQueue = rec->outQueue = 4096;
    rec->kind = -1;
    rec->savedErrorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    lstrcpynA(rec->device, request->port, sizeof rec->device);

    const char* port = request->port;
    std::string host;
    int ipPort = 0;
    bool open;
    if (ParseIpPortName(port, &host, &ipPort)) {
        open = OpenPrintServer(rec, host, ipPort, request->timeoutMs);
    } else {
        open = request->spooler && OpenSpooler(rec, port, request->document);
        if (!open) {
            if (IsComPortName(port)) open = OpenSerial(rec, port);
            else open = OpenDeviceOrFile(rec, port, request->overwrite, IsLptOrUsbPortName(port));
        }
    }
    if (!open) {
        SetErrorMode(rec->savedErrorMode);
        TableFree(handle);
        return nullptr;
    }
    return handle;
}

Channel PortOpenByNameEx(const char* port, const char* document, int overwrite, Channel kept, int spooler) {
    PortOpenRequest r{port, document, overwrite, kept, spooler, kDefaultTimeoutMs};
    return PortOpen(&r);
}

Channel PortOpenByName(const char* port, const char* document, int overwrite, Channel kept) {
    return PortOpenByNameEx(port, document, overwrite, kept, 1);
}

WORD PortWrite(Channel channel, const void* data, WORD length) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec || rec->abort || rec->failed) return 0;
    if (!data && length) return 0;
    const DWORD written = length ? WriteBlock(rec, static_cast<const BYTE*>(data), length) : 0;
    if (length && written != length) rec->failed = 1;
    return static_cast<WORD>(written);
}

int PortStartPage(Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec || rec->failed) return 0;
    if (rec->kind != kKindSpooler) return 1;
    return StartPagePrinter(rec->os) ? 1 : 0;
}

int PortEndPage(Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec || rec->failed) return 0;
    if (rec->kind != kKindSpooler) return 1;
    return EndPagePrinter(rec->os) ? 1 : 0;
}

int PortClose(Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return 0;
    CloseByKind(rec);
    SetErrorMode(rec->savedErrorMode);
    TableFree(channel);
    return 1;
}

Channel PortRelease(Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return nullptr;
    if (rec->keepOpen && !rec->failed) return channel;
    rec->keepOpen = 0;
    PortClose(channel);
    return nullptr;
}

int PortSetKeepOpen(int flag, Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return 0;
    rec->keepOpen = flag;
    return 1;
}

int PortSetStatusCallback(Channel channel, DriverServiceCallbackFn callback) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return 0;
    rec->status = callback;
    return 1;
}

int PortSetErrorCallback(Channel channel, WriteErrorCallback callback, void* user) {
    ChannelRecord* rec = FindChannel(channel);
    if (!rec) return 0;
    rec->errorCallback = callback;
    rec->errorUser = user;
    return 1;
}

int PortSetAbort(Channel channel, int flag) {
    ChannelRecord* rec = FindChannel(channel ? channel : TableFirst(kTagChannel));
    if (!rec) return 0;
    rec->abort = flag;
    if (rec->kind == kKindSerial) SerialSetAbortFlag(static_cast<HGLOBAL>(rec->os), &rec->abort);
    if (rec->kind == kKindPrintServer && g_server.setAbortFlag) g_server.setAbortFlag(g_server.client, flag);
    return 1;
}

int PortKind(Channel channel) {
    ChannelRecord* rec = FindChannel(channel);
    return rec ? rec->kind : -1;
}

int PortReadReceived(void* out, int max) {
    auto ring = g_server.ring;
    if (!ring || !out || max <= 0) return 0;
    int n = 0;
    auto bytes = static_cast<unsigned char*>(out);
    while (n < max && ring->count > 0) {
        bytes[n++] = ring->buffer[ring->read];
        ring->read = (ring->read + 1) % kRingSize;
        --ring->count;
    }
    return n;
}

BOOL DriverDllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_driverModule = module;
    } else if (reason == DLL_PROCESS_DETACH) {
        // The print-server library is freed with the driver (not while the
        // process ends: then every library goes anyway).
        if (g_server.library && !reserved) FreeLibrary(g_server.library);
        g_server.library = nullptr;
    }
    return TRUE;
}

}  // namespace tgchan
