// Writes one saved session list over what a folder holds, as the store's cache queue does: read
// the files, then write the new list. A test runs it under a tracer that kills it at each system
// call of the write; SIGUSR1 and SIGUSR2 mark where the write starts and ends, and the tracer
// keeps both from being delivered.
//   listcache_writer <folder> <file name> <list.json>
#include "backend/stores/SessionListCacheFile.h"

#include <QFile>

#include <csignal>

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    QFile next(QString::fromLocal8Bit(argv[3]));
    if (!next.open(QIODevice::ReadOnly))
        return 2;
    const std::optional<QList<NativeSessionRecord>> list = NativeSessionRecord::decodeList(next.readAll());
    if (!list)
        return 2;
    SessionListCacheFile::Writer writer(folder);
    if (const auto contents = SessionListCacheFile::read(folder, name))
        writer.adopt(name, *contents);
    std::raise(SIGUSR1);
    const bool written = writer.write(name, *list);
    std::raise(SIGUSR2);
    return written ? 0 : 1;
}
