/*
 * Forwards the bridge calls to a vendor DLL that is loaded at run time, so the program starts and
 * runs even where the DLL is absent. The constructor loads the module and looks up its functions,
 * and it keeps the resulting table in m_api only when the whole set was found. A null m_api
 * therefore means "no library", and the calls that need the DLL test it first and answer with a
 * status instead of calling through a null pointer. Statuses coming back from the DLL pass through
 * keep(), which saves the Windows error code that lastSystemErrorText() later turns into text.
 */
#include "link/win/DllBridgeLibrary.h"

#include "common/Logging.h"

#include <QStringList>
#include <windows.h>

namespace {

// The library's functions as its operations table states them: each returns its status as a 32-bit
// integer and uses the Windows API calling convention.
using SiStatusCode = int;
using GetNumDevicesFn = SiStatusCode(WINAPI*)(LPDWORD numDevices);
using GetProductStringFn = SiStatusCode(WINAPI*)(DWORD deviceNum, LPVOID deviceString, DWORD flags);
using OpenFn = SiStatusCode(WINAPI*)(DWORD deviceNum, HANDLE* handle);
using CloseFn = SiStatusCode(WINAPI*)(HANDLE handle);
using ReadFn = SiStatusCode(WINAPI*)(HANDLE handle, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesReturned,
                                     OVERLAPPED* overlapped);
using WriteFn = SiStatusCode(WINAPI*)(HANDLE handle, LPVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                                      OVERLAPPED* overlapped);
using FlushBuffersFn = SiStatusCode(WINAPI*)(HANDLE handle, BYTE flushTransmit, BYTE flushReceive);
using SetTimeoutsFn = SiStatusCode(WINAPI*)(DWORD readTimeout, DWORD writeTimeout);
using GetTimeoutsFn = SiStatusCode(WINAPI*)(LPDWORD readTimeout, LPDWORD writeTimeout);
using CheckRXQueueFn = SiStatusCode(WINAPI*)(HANDLE handle, LPDWORD numBytesInQueue, LPDWORD queueStatus);
using SetBaudRateFn = SiStatusCode(WINAPI*)(HANDLE handle, DWORD baudRate);
using SetLineControlFn = SiStatusCode(WINAPI*)(HANDLE handle, WORD lineControl);
using SetFlowControlFn = SiStatusCode(WINAPI*)(HANDLE handle, BYTE ctsMaskCode, BYTE rtsMaskCode,
                                               BYTE dtrMaskCode, BYTE dsrMaskCode, BYTE dcdMaskCode,
                                               BOOL flowXonXoff);
using GetPartNumberFn = SiStatusCode(WINAPI*)(HANDLE handle, LPBYTE partNum);

// Undoes the cast made in Open. The value is not checked, so a stale handle reaches the DLL as it
// is.
HANDLE toHandle(SiHandle handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Turns a Windows error code into one line of text. A code without a system message still gives
// something readable: 9999 would become "error 9999".
QString systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the function allocates the text itself and stores its address in the
    // variable, which is why a pointer to the pointer is passed under a cast. IGNORE_INSERTS is
    // needed because no arguments are supplied for placeholders such as %1 in a message.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // The text is copied into the QString before the buffer is released; trimming drops the line
    // break that system messages end with.
    QString message =
        n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("error %1").arg(code);
    // When no message was found the pointer is still null, which LocalFree accepts.
    LocalFree(text);
    return message;
}

} // namespace

// The loaded module and the addresses found in it. The struct does not release the module when
// destroyed; the constructor's failure path and the destructor of DllBridgeLibrary do that.
struct DllBridgeLibrary::Api
{
    HMODULE module = nullptr;
    GetNumDevicesFn getNumDevices = nullptr;
    GetProductStringFn getProductString = nullptr;
    OpenFn open = nullptr;
    CloseFn close = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    FlushBuffersFn flushBuffers = nullptr;
    SetTimeoutsFn setTimeouts = nullptr;
    GetTimeoutsFn getTimeouts = nullptr;
    CheckRXQueueFn checkRXQueue = nullptr;
    SetBaudRateFn setBaudRate = nullptr;
    SetLineControlFn setLineControl = nullptr;
    SetFlowControlFn setFlowControl = nullptr;
    GetPartNumberFn getPartNumber = nullptr;

    // Collects every name that was not found, so that a single warning can list them all, as in
    // "SI_Open, SI_Read".
    QStringList missing;

    // Needs module to be set beforehand. The type of the pointer is taken from the field passed
    // in, and nothing checks it against the DLL, so the alias must match the real signature.
    template <typename Fn> void resolve(const char* name, Fn& fn)
    {
        // Through the generic function type, which any function pointer may be cast to and from.
        fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
        if (!fn)
            missing << QString::fromLatin1(name);
    }
};

DllBridgeLibrary::DllBridgeLibrary(const wchar_t* fileName)
{
    const HMODULE module = LoadLibraryW(fileName);
    if (!module) {
        qCWarning(lcLink) << QString::fromWCharArray(fileName)
                          << "could not be loaded:" << systemMessage(GetLastError())
                          << "- no USB sensor can be found";
        return;
    }
    auto api = std::make_unique<Api>();
    // Must precede the resolve calls, which look names up in this module.
    api->module = module;
    api->resolve("SI_GetNumDevices", api->getNumDevices);
    api->resolve("SI_GetProductString", api->getProductString);
    api->resolve("SI_Open", api->open);
    api->resolve("SI_Close", api->close);
    api->resolve("SI_Read", api->read);
    api->resolve("SI_Write", api->write);
    api->resolve("SI_FlushBuffers", api->flushBuffers);
    api->resolve("SI_SetTimeouts", api->setTimeouts);
    api->resolve("SI_GetTimeouts", api->getTimeouts);
    api->resolve("SI_CheckRXQueue", api->checkRXQueue);
    api->resolve("SI_SetBaudRate", api->setBaudRate);
    api->resolve("SI_SetLineControl", api->setLineControl);
    api->resolve("SI_SetFlowControl", api->setFlowControl);
    api->resolve("SI_GetPartNumber", api->getPartNumber);
    // All or nothing: one absent function rejects the whole DLL, so the methods need to test only
    // m_api and not each pointer.
    if (!api->missing.isEmpty()) {
        qCWarning(lcLink) << QString::fromWCharArray(fileName) << "lacks"
                          << api->missing.join(QStringLiteral(", ")) << "- no USB sensor can be found";
        // m_api is still null here, so the destructor will not release the module.
        FreeLibrary(module);
        return;
    }
    m_api = std::move(api);
}

DllBridgeLibrary::~DllBridgeLibrary()
{
    // The module goes last, since the addresses in the table are invalid once it is unloaded.
    // Handles still open are not closed here.
    if (m_api)
        FreeLibrary(m_api->module);
}

// Wraps a DLL call and passes its status through unchanged. The saved code is replaced only by
// another system error, so a later success or a different failure leaves it standing.
qint32 DllBridgeLibrary::keep(qint32 status)
{
    // Read at once: anything the program does before the message is built may overwrite it.
    if (status == SI_SYSTEM_ERROR_CODE)
        m_lastError = GetLastError();
    return status;
}

QString DllBridgeLibrary::lastSystemErrorText() const
{
    return systemMessage(DWORD(m_lastError));
}

qint32 DllBridgeLibrary::GetNumDevices(quint32* numDevices)
{
    if (!m_api) {
        *numDevices = 0;
        return SI_DEVICE_NOT_FOUND;
    }
    // DWORD and quint32 have the same width but are distinct types, so their pointers do not
    // convert; a local takes the result and is then copied. The other methods with output counts
    // do likewise.
    DWORD n = 0;
    const qint32 status = keep(m_api->getNumDevices(&n));
    *numDevices = n;
    return status;
}

qint32 DllBridgeLibrary::GetProductString(quint32 deviceNum, char* buffer, quint32 flags)
{
    if (!m_api)
        return SI_DEVICE_NOT_FOUND;
    // No buffer size is passed on, so the caller must provide room for the longest string the DLL
    // may write.
    return keep(m_api->getProductString(deviceNum, buffer, flags));
}

qint32 DllBridgeLibrary::Open(quint32 deviceNum, SiHandle* handle)
{
    if (!m_api)
        return SI_DEVICE_NOT_FOUND;
    HANDLE h = INVALID_HANDLE_VALUE;
    const qint32 status = keep(m_api->open(deviceNum, &h));
    // On failure the caller's handle variable keeps its former value.
    if (status == SI_SUCCESS)
        *handle = reinterpret_cast<SiHandle>(h);
    return status;
}

qint32 DllBridgeLibrary::Close(SiHandle handle)
{
    // Without the DLL, Open can never have succeeded, so no handle can be valid; hence this status
    // rather than SI_DEVICE_NOT_FOUND, which the calls without a handle give.
    return m_api ? keep(m_api->close(toHandle(handle))) : SI_INVALID_HANDLE;
}

qint32 DllBridgeLibrary::Read(SiHandle handle, void* buffer, quint32 bytesToRead, quint32* bytesReturned)
{
    *bytesReturned = 0;
    if (!m_api)
        return SI_INVALID_HANDLE;
    DWORD n = 0;
    // The null last argument means no overlapped structure is used. The count is copied whatever
    // the status, so bytes reported along with a failure still reach the caller.
    const qint32 status = keep(m_api->read(toHandle(handle), buffer, bytesToRead, &n, nullptr));
    *bytesReturned = n;
    return status;
}

qint32 DllBridgeLibrary::Write(SiHandle handle, const void* buffer, quint32 bytesToWrite,
                               quint32* bytesWritten)
{
    *bytesWritten = 0;
    if (!m_api)
        return SI_INVALID_HANDLE;
    DWORD n = 0;
    // The library only reads what it writes out.
    const qint32 status =
        keep(m_api->write(toHandle(handle), const_cast<void*>(buffer), bytesToWrite, &n, nullptr));
    *bytesWritten = n;
    return status;
}

qint32 DllBridgeLibrary::FlushBuffers(SiHandle handle, quint8 flushTransmit, quint8 flushReceive)
{
    return m_api ? keep(m_api->flushBuffers(toHandle(handle), flushTransmit, flushReceive))
                 : SI_INVALID_HANDLE;
}

qint32 DllBridgeLibrary::SetTimeouts(quint32 readTimeout, quint32 writeTimeout)
{
    // Takes no handle, so the time-outs are not tied to one open device here.
    return m_api ? keep(m_api->setTimeouts(readTimeout, writeTimeout)) : SI_DEVICE_NOT_FOUND;
}

qint32 DllBridgeLibrary::GetTimeouts(quint32* readTimeout, quint32* writeTimeout)
{
    if (!m_api)
        return SI_DEVICE_NOT_FOUND;
    DWORD r = 0;
    DWORD w = 0;
    // Both outputs are written even when the call fails, and are then 0 unless the DLL filled them
    // in. Without the DLL they are left untouched.
    const qint32 status = keep(m_api->getTimeouts(&r, &w));
    *readTimeout = r;
    *writeTimeout = w;
    return status;
}

qint32 DllBridgeLibrary::CheckRXQueue(SiHandle handle, quint32* numBytesInQueue, quint32* queueStatus)
{
    if (!m_api)
        return SI_INVALID_HANDLE;
    DWORD n = 0;
    DWORD s = 0;
    // As with the time-outs, the outputs are meaningful only after a successful status: a failed
    // call can look like an empty queue.
    const qint32 status = keep(m_api->checkRXQueue(toHandle(handle), &n, &s));
    *numBytesInQueue = n;
    *queueStatus = s;
    return status;
}

qint32 DllBridgeLibrary::SetBaudRate(SiHandle handle, quint32 baudRate)
{
    return m_api ? keep(m_api->setBaudRate(toHandle(handle), baudRate)) : SI_INVALID_HANDLE;
}

qint32 DllBridgeLibrary::SetLineControl(SiHandle handle, quint16 lineControl)
{
    return m_api ? keep(m_api->setLineControl(toHandle(handle), lineControl)) : SI_INVALID_HANDLE;
}

qint32 DllBridgeLibrary::SetFlowControl(SiHandle handle, quint8 ctsMaskCode, quint8 rtsMaskCode,
                                        quint8 dtrMaskCode, quint8 dsrMaskCode, quint8 dcdMaskCode,
                                        bool flowXonXoff)
{
    if (!m_api)
        return SI_INVALID_HANDLE;
    // The mask codes go through unchecked, in the DLL's order of CTS, RTS, DTR, DSR, DCD; being
    // all bytes, a swapped pair would compile unnoticed.
    return keep(m_api->setFlowControl(toHandle(handle), ctsMaskCode, rtsMaskCode, dtrMaskCode, dsrMaskCode,
                                      dcdMaskCode, flowXonXoff ? TRUE : FALSE));
}

qint32 DllBridgeLibrary::GetPartNumber(SiHandle handle, quint8* partNum)
{
    if (!m_api)
        return SI_INVALID_HANDLE;
    BYTE part = 0;
    // A failed call leaves 0 in the caller's variable unless the DLL wrote a value, so the status
    // must be tested first.
    const qint32 status = keep(m_api->getPartNumber(toHandle(handle), &part));
    *partNum = part;
    return status;
}
