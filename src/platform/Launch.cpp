#include "platform/Launch.h"

#include <QCoreApplication>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Launch {

namespace {

bool padded = false;

// The heap's steps while the window is built: only what the window touches becomes resident.
constexpr int startTopPad = 16 * 1024 * 1024;
// glibc's own top pad (M_TOP_PAD's default).
constexpr int defaultTopPad = 128 * 1024;

} // namespace

bool setsTopPad(const char *tunables)
{
    if (!tunables)
        return false;
    // "name=value" pairs separated by colons.
    constexpr char name[] = "glibc.malloc.top_pad=";
    for (const char *at = tunables; (at = std::strstr(at, name)); at += sizeof name - 1) {
        if (at == tunables || at[-1] == ':')
            return true;
    }
    return false;
}

void startUp()
{
    // The caller's own setting wins, in either of the forms glibc reads.
    if (setsTopPad(std::getenv("GLIBC_TUNABLES")) || std::getenv("MALLOC_TOP_PAD_"))
        return;
    padded = mallopt(M_TOP_PAD, startTopPad) == 1;
}

void startupDone()
{
    if (std::exchange(padded, false))
        mallopt(M_TOP_PAD, defaultTopPad);
}

void returnFreedMemory()
{
    malloc_trim(0);
    releaseReadOnlyPages();
    // ICU's code and tables are read while the first rows' dates are labelled; an idle window
    // formats nothing, and a label written later reads its pages back from the page cache.
    releaseLibraryPages({QByteArrayLiteral("libicudata.so."), QByteArrayLiteral("libicuuc.so."),
                         QByteArrayLiteral("libicui18n.so.")});
}

namespace {

// A debugger's breakpoints are written into the program's code pages: dropping those would take
// them out under it.
bool beingTraced()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}

} // namespace

namespace {

// Whether the loader wrote into the object's read-only segments (text relocations).
bool relocatesItsCode(const dl_phdr_info &info)
{
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        if (info.dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        for (auto *entry = reinterpret_cast<const ElfW(Dyn) *>(info.dlpi_addr + info.dlpi_phdr[i].p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
        }
    }
    return false;
}

// Drops the whole pages of the object's segments that are never written, and appends them to
// `released`. Never a page that was written (relocated data, RELRO): dropping it would bring
// back the file's bytes.
void releaseSegments(const dl_phdr_info &info, QList<std::pair<quintptr, quintptr>> &released)
{
    if (relocatesItsCode(info))
        return;
    const auto page = ElfW(Addr)(sysconf(_SC_PAGESIZE));
    // RELRO lies in a written segment, but is left out whatever segment holds it.
    ElfW(Addr) relroBegin = 0, relroEnd = 0;
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        if (segment.p_type == PT_GNU_RELRO) {
            relroBegin = (info.dlpi_addr + segment.p_vaddr) / page * page;
            relroEnd = (info.dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) / page * page;
        }
    }
    for (int i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr) &segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) || segment.p_filesz == 0)
            continue;
        ElfW(Addr) first = (info.dlpi_addr + segment.p_vaddr + page - 1) / page * page;
        ElfW(Addr) end = (info.dlpi_addr + segment.p_vaddr + segment.p_filesz) / page * page;
        if (relroBegin < relroEnd && first < relroEnd && relroBegin < end) {
            // Keep the part before RELRO; a segment that starts inside it keeps what follows.
            if (first < relroBegin)
                end = relroBegin;
            else
                first = relroEnd;
        }
        if (end > first && madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED) == 0)
            released.append({quintptr(first), quintptr(end)});
    }
}

struct LibraryRelease
{
    const QList<QByteArray> *names;
    QList<std::pair<quintptr, quintptr>> released;
};

} // namespace

QList<std::pair<quintptr, quintptr>> releaseReadOnlyPages()
{
    QList<std::pair<quintptr, quintptr>> released;
    if (beingTraced())
        return released;
    // The first object the loader lists is the program.
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            releaseSegments(*info, *static_cast<QList<std::pair<quintptr, quintptr>> *>(data));
            return 1;
        },
        &released);
    return released;
}

QList<std::pair<quintptr, quintptr>> releaseLibraryPages(const QList<QByteArray> &names)
{
    LibraryRelease release{&names, {}};
    if (names.isEmpty() || beingTraced())
        return release.released;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto &release = *static_cast<LibraryRelease *>(data);
            const char *path = info->dlpi_name;
            if (!path || !*path)
                return 0;
            const char *slash = std::strrchr(path, '/');
            const QByteArray file(slash ? slash + 1 : path);
            if (std::any_of(release.names->cbegin(), release.names->cend(),
                            [&](const QByteArray &name) { return file.startsWith(name); }))
                releaseSegments(*info, release.released);
            return 0;
        },
        &release);
    return release.released;
}

QString programPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace Launch
