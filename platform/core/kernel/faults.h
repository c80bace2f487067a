// Operations that can be made to fail on purpose, so that every failure path
// of the program can be shown. Only the headless backend arms them.
#pragma once

namespace platform {

enum class Fault {
    GlobalAlloc,
    GlobalLock,
    CreateBitmap,      // CreateBitmap and CreateBitmapIndirect
    GetObject,
    GetBitmapBits,
    LoadBitmap,
    LoadString,
    CreateCompatibleDC,
    SetTimer,
    RegisterClass,
    CreateWindow,
    RegisterWindowMessage,
    MakeProcInstance,
    DialogBox,
    ProfileWrite,      // WritePrivateProfileString
    CreateNativeWindow, // the backend's window for a top-level window
    Count
};

// True when this call of op is to fail. Each operation asks once per call.
bool ShouldFail(Fault op);
void ArmFault(Fault op, int nth, bool every);
void ClearFaults();

}  // namespace platform
