#pragma once

#include <QList>
#include <QString>

#include <utility>

// What bin/tovrin, the launcher, hands the application it starts: the allocator settings it
// gave this process (GLIBC_TUNABLES) and its own place. Without the launcher (tests, a start of
// bin/tovrin-app by hand) there is nothing to take over.
namespace Launch {

// First thing in main, before any thread starts: the processes this one starts get the
// caller's own GLIBC_TUNABLES again, and the launcher's variables leave the environment.
void takeOver();

// Once the first window is up: the heap grows in glibc's ordinary steps again, so memory
// freed later goes back to the system as usual.
void startupDone();

// Gives the pages the heap holds free back to the system (glibc's malloc_trim), as the start's
// temporaries (the saved list's decoding, the compilation of the window) leave them; the heap's
// own trimming returns only its top.
void returnFreedMemory();

// Drops from this process the executable's read-only pages: the relocations the loader applied
// at exec, the code and read-only data the start ran and read (and the pages the kernel mapped
// around them), and the rest of its code and constants. A page read again later comes back from
// the page cache with a minor fault, so what stays mapped is what the program uses from then on.
// Only whole pages of the segments that are never written go; nothing while a debugger is
// attached. Returns the address ranges it released, [begin, end).
QList<std::pair<quintptr, quintptr>> releaseReadOnlyPages();

// The same for the loaded libraries whose file names begin with one of `names`
// ("libicudata.so."): the pages of their segments that are never written, and nothing of a
// library whose code the loader had to relocate in place. Returns the ranges it released.
QList<std::pair<quintptr, quintptr>> releaseLibraryPages(const QList<QByteArray> &names);

// The program that starts Tovrin (what autostart must run): the launcher when it started this
// process, else this executable.
QString programPath();

} // namespace Launch
