#pragma once

#include <QList>
#include <QString>

#include <utility>

// What the process sets up for its own start, and undoes once its window is up.
namespace Launch {

// First thing in main, before any thread starts: the heap grows in large steps while the window
// is built (glibc's top pad, 16 MiB), unless the caller sets the top pad itself
// (GLIBC_TUNABLES or MALLOC_TOP_PAD_).
// Set here rather than in GLIBC_TUNABLES by a launcher of its own, which cost the start a
// second exec of a program and its loader.
void startUp();

// Whether these GLIBC_TUNABLES (null: unset) set glibc's top pad, which startUp() then leaves be.
bool setsTopPad(const char *tunables);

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

// The program that starts Tovrin (what autostart must run): this executable.
QString programPath();

} // namespace Launch
