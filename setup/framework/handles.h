// Small owners for the Windows resources the setup opens: each closes its
// resource on every path out of the scope that holds it.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <utility>

namespace norix::setup::framework {

// Owner of a value with a close function and an "empty" value.
template <typename T, typename Traits>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    ~UniqueResource() { Reset(); }

    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    UniqueResource(UniqueResource&& other) noexcept : value_(other.Release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    T Get() const { return value_; }
    bool Valid() const { return !Traits::IsEmpty(value_); }
    explicit operator bool() const { return Valid(); }

    // Closes the current value (if any) and takes `value`.
    void Reset(T value = Traits::Empty()) {
        if (Valid()) Traits::Close(value_);
        value_ = value;
    }
    T Release() { return std::exchange(value_, Traits::Empty()); }

    // For APIs that return the resource through an out-parameter.
    T* Put() {
        Reset();
        return &value_;
    }

private:
    T value_ = Traits::Empty();
};

// CreateFile and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(HANDLE h) { return h == INVALID_HANDLE_VALUE || h == nullptr; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
using FileHandle = UniqueResource<HANDLE, FileHandleTraits>;

// Threads, mutexes and events fail with a null handle.
struct KernelHandleTraits {
    static HANDLE Empty() { return nullptr; }
    static bool IsEmpty(HANDLE h) { return h == nullptr || h == INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::CloseHandle(h); }
};
using KernelHandle = UniqueResource<HANDLE, KernelHandleTraits>;

struct FindHandleTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsEmpty(HANDLE h) { return h == INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { ::FindClose(h); }
};
using FindHandle = UniqueResource<HANDLE, FindHandleTraits>;

struct RegistryKeyTraits {
    static HKEY Empty() { return nullptr; }
    static bool IsEmpty(HKEY k) { return k == nullptr; }
    static void Close(HKEY k) { ::RegCloseKey(k); }
};
using RegistryKey = UniqueResource<HKEY, RegistryKeyTraits>;

struct LibraryTraits {
    static HMODULE Empty() { return nullptr; }
    static bool IsEmpty(HMODULE m) { return m == nullptr; }
    static void Close(HMODULE m) { ::FreeLibrary(m); }
};
using LoadedLibrary = UniqueResource<HMODULE, LibraryTraits>;

// Memory the security functions hand out with LocalAlloc (descriptors, SID
// texts), freed with LocalFree.
struct LocalMemoryTraits {
    static HLOCAL Empty() { return nullptr; }
    static bool IsEmpty(HLOCAL p) { return p == nullptr; }
    static void Close(HLOCAL p) { ::LocalFree(p); }
};
using LocalMemory = UniqueResource<HLOCAL, LocalMemoryTraits>;

// Item identifier lists returned by the shell, freed with CoTaskMemFree.
struct ItemIdListTraits {
    static LPITEMIDLIST Empty() { return nullptr; }
    static bool IsEmpty(LPITEMIDLIST p) { return p == nullptr; }
    static void Close(LPITEMIDLIST p) { ::CoTaskMemFree(p); }
};
using ItemIdList = UniqueResource<LPITEMIDLIST, ItemIdListTraits>;

// A COM interface pointer, released on every path.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    void Reset() {
        if (ptr_) ptr_->Release();
        ptr_ = nullptr;
    }
    T** Put() {
        Reset();
        return &ptr_;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // QueryInterface into another owner.
    template <typename U>
    HRESULT As(REFIID iid, ComPtr<U>& out) const {
        return ptr_ ? ptr_->QueryInterface(iid, out.PutVoid()) : E_POINTER;
    }

private:
    T* ptr_ = nullptr;
};

// CoInitialize for the lifetime of the scope; CoUninitialize only if it succeeded.
class ComApartment {
public:
    ComApartment() : result_(::CoInitialize(nullptr)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_)) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

}  // namespace norix::setup::framework
