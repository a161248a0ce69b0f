// The traits of the Windows handles for the one move-only owner (platform/owned.h).
#pragma once

#include "platform/owned.h"

#include <windows.h>

namespace mendrake::platform {

struct FindTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { FindClose(h); }
};
struct FileTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
struct CoTaskMemTraits {
    static void* invalid() { return nullptr; }
    static void close(void* p);
};
template <typename I> struct ComTraits {
    static I* invalid() { return nullptr; }
    static void close(I* p) { p->Release(); }
};

using FindHandle = Owned<HANDLE, FindTraits>;
using FileHandle = Owned<HANDLE, FileTraits>;
template <typename I> using ComPtr = Owned<I*, ComTraits<I>>;

} // namespace mendrake::platform
