#include "platform/Launch.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <elf.h>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Launch {

namespace {

bool launched = false;
QString launcherPath;

// glibc's own top pad (M_TOP_PAD's default).
constexpr int defaultTopPad = 128 * 1024;

} // namespace

void takeOver()
{
    const char *caller = std::getenv("TOVRIN_CALLER_TUNABLES");
    if (!caller)
        return;
    launched = true;
    // Empty: the caller had none. An empty GLIBC_TUNABLES means none too, but is not left behind.
    if (*caller)
        setenv("GLIBC_TUNABLES", caller, 1);
    else
        unsetenv("GLIBC_TUNABLES");
    unsetenv("TOVRIN_CALLER_TUNABLES");
    if (const char *path = std::getenv("TOVRIN_LAUNCHER_PATH")) {
        launcherPath = QString::fromLocal8Bit(path);
        unsetenv("TOVRIN_LAUNCHER_PATH");
    }
}

void startupDone()
{
    if (launched)
        mallopt(M_TOP_PAD, defaultTopPad);
}

void returnFreedMemory()
{
    malloc_trim(0);
    releaseReadOnlyPages();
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

QList<std::pair<quintptr, quintptr>> releaseReadOnlyPages()
{
    QList<std::pair<quintptr, quintptr>> released;
    if (beingTraced())
        return released;
    // Where the executable is loaded: the first object the loader lists is the program.
    std::optional<ElfW(Addr)> loadedAt;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            *static_cast<std::optional<ElfW(Addr)> *>(data) = info->dlpi_addr;
            return 1;
        },
        &loadedAt);
    if (!loadedAt)
        return released;
    const ElfW(Addr) bias = *loadedAt;

    QFile exe(QStringLiteral("/proc/self/exe"));
    if (!exe.open(QIODevice::ReadOnly))
        return released;
    Elf64_Ehdr header;
    if (exe.read(reinterpret_cast<char *>(&header), sizeof header) != qint64(sizeof header)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shstrndx >= header.e_shnum)
        return released;
    QByteArray table(qsizetype(header.e_shnum) * qsizetype(sizeof(Elf64_Shdr)), Qt::Uninitialized);
    if (!exe.seek(qint64(header.e_shoff)) || exe.read(table.data(), table.size()) != table.size())
        return released;
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(table.constData());

    const auto page = ElfW(Addr)(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr &section = sections[i];
        // Never a page that was written (relocated data, RELRO): dropping it would bring back
        // the file's bytes. Only sections of the loaded image, and no empty ones.
        if (!(section.sh_flags & SHF_ALLOC) || (section.sh_flags & SHF_WRITE) || section.sh_type == SHT_NOBITS)
            continue;
        const ElfW(Addr) first = (bias + section.sh_addr + page - 1) / page * page;
        const ElfW(Addr) end = (bias + section.sh_addr + section.sh_size) / page * page;
        if (end > first && madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED) == 0)
            released.append({quintptr(first), quintptr(end)});
    }
    return released;
}

QString programPath()
{
    if (!launcherPath.isEmpty() && QFileInfo(launcherPath).isExecutable())
        return launcherPath;
    return QCoreApplication::applicationFilePath();
}

} // namespace Launch
