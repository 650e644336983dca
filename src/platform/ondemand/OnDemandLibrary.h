#pragma once

// What the stand-ins of the libraries loaded on first use share: the executable calls the
// library's functions by their own names, and each name is a stand-in that opens the library
// (once, on whichever thread asks first), finds the function and calls it. A library or a
// function that is not there ends the process with the loader's reason: the package depends on
// both, so that is a broken installation, not a case to recover from.

#include <QtGlobal>

#include <dlfcn.h>

namespace OnDemand {

inline void *open(const char *soname)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        qFatal("Could not load %s: %s", soname, dlerror());
    return handle;
}

template<typename F>
F resolve(void *library, const char *libraryName, const char *name)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        qFatal("%s has no %s", libraryName, name);
    return reinterpret_cast<F>(symbol);
}

} // namespace OnDemand

// One stand-in: the header's own signature (the compiler checks it against the declaration),
// calling the function `find` returns for that type and name, found on its first call.
#define TOVRIN_ON_DEMAND(find, ret, name, params, args)                                            \
    extern "C" ret name params                                                                     \
    {                                                                                              \
        static const auto real = find<decltype(&::name)>(#name);                                   \
        return real args;                                                                          \
    }
