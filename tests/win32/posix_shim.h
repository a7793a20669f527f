// The few POSIX calls the tests use for their fixtures (environment, scratch
// folders, in-memory streams), on Windows. Included before every test source
// of the Windows build; the code under test never sees it.
#pragma once

// M_PI and the other constants of <cmath>, as the C library here defines them.
#define _USE_MATH_DEFINES

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

inline int setenv(const char* name, const char* value, int overwrite)
{
    if (!overwrite && std::getenv(name)) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable.
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

// Creates a new folder from a pattern ending in XXXXXX.
inline char* mkdtemp(char* pattern)
{
    const size_t n = std::strlen(pattern);
    if (n < 6) return nullptr;
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned v = unsigned(_getpid()) * 7919u + (++counter) * 104729u + unsigned(attempt);
        for (size_t i = n - 6; i < n; ++i) {
            pattern[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
            v /= 36;
        }
        if (_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}

inline int mkdir(const char* path, unsigned) { return _mkdir(path); }

// A stream over a copy of the bytes, for reading.
inline FILE* fmemopen(void* buffer, size_t size, const char*)
{
    FILE* f = std::tmpfile();
    if (!f) return nullptr;
    if (size && std::fwrite(buffer, 1, size, f) != size) {
        std::fclose(f);
        return nullptr;
    }
    std::rewind(f);
    return f;
}
