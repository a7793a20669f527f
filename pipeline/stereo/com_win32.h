// COM on Windows for the imaging component: an interface released when it
// goes out of scope, and COM started for the calling thread.
#pragma once

#include <objbase.h>

template <typename T>
struct Com {
    T* p = nullptr;
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p) p->Release();
    }
    T* operator->() const { return p; }
    T** adresse() { return &p; }
};

// COM for the calling thread, stopped again with the object if it started it here.
struct Initialisation {
    bool faite;
    Initialisation() : faite(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    Initialisation(const Initialisation&) = delete;
    Initialisation& operator=(const Initialisation&) = delete;
    ~Initialisation() {
        if (faite) CoUninitialize();
    }
};
