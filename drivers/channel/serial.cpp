// Serial port objects: queue-aware writes that never block the thread.
#include <cstdio>

#include "channel_internal.h"
#include "tg_pump.h"

namespace tgchan {

namespace {

SerialPort* FindSerial(HGLOBAL object) {
    return static_cast<SerialPort*>(TableFind(object, kTagSerial));
}

bool Aborted(const SerialPort* s) { return s->abortFlag && *s->abortFlag; }

}  // namespace

HGLOBAL SerialNew(int inQueue, int outQueue) {
    HGLOBAL h = nullptr;
    auto s = static_cast<SerialPort*>(TableAlloc(sizeof(SerialPort), kTagSerial, &h));
    if (!s) return nullptr;
    s->version = GetVersion();
    s->inQueue = inQueue;
    s->outQueue = outQueue;
    s->port = INVALID_HANDLE_VALUE;
    return h;
}

int SerialOpenChannel(HGLOBAL object, int portIndex, int settings, int flow) {
    static const DWORD rates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 128000};
    SerialPort* s = FindSerial(object);
    if (!s) return -4;
    if (s->open) return -3;
    const int n = portIndex + 1;
    char def[64];
    std::snprintf(def, sizeof def, "COM%d: baud=9600 parity=O data=8 stop=1", n);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    BuildCommDCBA(def, &dcb);
    const int baud = (settings >> 5) & 0x0F;
    dcb.BaudRate = baud < 13 ? rates[baud] : 9600;
    const int parity = (settings >> 3) & 3;
    dcb.Parity = static_cast<BYTE>(parity == 1 ? ODDPARITY : parity == 3 ? EVENPARITY : NOPARITY);
    dcb.fParity = parity != 0;
    dcb.StopBits = static_cast<BYTE>((settings & 4) ? TWOSTOPBITS : ONESTOPBIT);
    dcb.ByteSize = static_cast<BYTE>((settings & 3) == 2 ? 7 : 8);
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;
    dcb.fOutX = dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    if (flow == 1) {
        dcb.fOutX = dcb.fInX = TRUE;
        dcb.XonChar = 17;
        dcb.XoffChar = 19;
        dcb.XonLim = 30;
        dcb.XoffLim = static_cast<WORD>(s->inQueue / 2 + 1);
    } else if (flow == 2) {
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = TRUE;
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    } else if (flow == 3) {
        dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    }
    char name[32];
    std::snprintf(name, sizeof name, "COM%d", n);
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        std::snprintf(name, sizeof name, "\\\\.\\COM%d", n);
        h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) return -1;
    SetupComm(h, static_cast<DWORD>(s->inQueue), static_cast<DWORD>(s->outQueue));
    // Writes come back after a short while with what went out, so the
    // caller's messages keep flowing.
    COMMTIMEOUTS t{};
    t.WriteTotalTimeoutConstant = 200;
    SetCommTimeouts(h, &t);
    if (!SetCommState(h, &dcb)) {
        CloseHandle(h);
        return -1;
    }
    s->dcb = dcb;
    s->port = h;
    s->open = 1;
    return 0;
}

int SerialWrite(HGLOBAL object, const void* data, int length, DWORD* lineStatus) {
    SerialPort* s = FindSerial(object);
    if (!s) return -4;
    if (!s->open) return -2;
    auto p = static_cast<const BYTE*>(data);
    int left = length;
    DWORD stallStart = GetTickCount();
    s->lineStatus = 0;
    while (left > 0) {
        if (Aborted(s)) return -5;
        DWORD errors = 0;
        COMSTAT st{};
        ClearCommError(s->port, &errors, &st);
        if (errors) {
            s->lineStatus = errors;
            break;
        }
        const int room = s->outQueue - static_cast<int>(st.cbOutQue);
        if (room <= 0) {
            // A queue that never drains (printer off line) must not hold the
            // program for ever.
            if (GetTickCount() - stallStart > kSerialStallMs) {
                s->lineStatus = CE_TXFULL;
                break;
            }
            Sleep(0);
            tg::PumpMessages(s->abortFlag);
            continue;
        }
        stallStart = GetTickCount();
        int chunk = left < room ? left : room;
        const DWORD chunkStart = GetTickCount();
        while (chunk > 0) {
            if (Aborted(s)) return -5;
            DWORD written = 0;
            if (!WriteFile(s->port, p, static_cast<DWORD>(chunk), &written, nullptr)) {
                s->lineStatus = CE_TXFULL;
                break;
            }
            p += written;
            chunk -= static_cast<int>(written);
            left -= static_cast<int>(written);
            if (chunk > 0) {
                if (GetTickCount() - chunkStart > kSerialChunkMs) {
                    s->lineStatus = CE_TXFULL;
                    break;
                }
                Sleep(0);
                tg::PumpMessages(s->abortFlag);
            }
        }
        if (s->lineStatus) break;
        FlushFileBuffers(s->port);
    }
    if (lineStatus) *lineStatus = s->lineStatus;
    if (s->lineStatus & CE_TXFULL) {
        DWORD errors = 0;
        ClearCommError(s->port, &errors, nullptr);
        return -1;
    }
    // A line error left bytes unsent: that is a failed write, not a done one.
    return left > 0 ? -1 : 0;
}

int SerialSetAbortFlag(HGLOBAL object, volatile LONG* flag) {
    SerialPort* s = FindSerial(object);
    if (!s) return -4;
    s->abortFlag = flag;
    return 0;
}

int SerialClose(HGLOBAL object) {
    SerialPort* s = FindSerial(object);
    if (!s) return -4;
    if (!s->open) return -2;
    CloseHandle(s->port);
    s->port = INVALID_HANDLE_VALUE;
    s->open = 0;
    return 0;
}

int SerialFree(HGLOBAL object) {
    SerialPort* s = FindSerial(object);
    if (!s) return -4;
    if (s->open) SerialClose(object);
    TableFree(object);
    return 0;
}

}  // namespace tgchan
