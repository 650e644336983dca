#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Defaults;

// The last reply of each list the application shows, one private file per key, so a list can
// be drawn at once on the next start. Earlier builds kept these replies in the user defaults:
// reads fall back to such an old entry, writes drop it, and moveOldEntries() moves them once.
// Folders are created 0700 and files are written whole with 0600. Nothing here throws.
// Uses the user defaults, so call it on the main thread.
class DeviceListCache
{
public:
    DeviceListCache(QString root, Defaults *defaults);

    // Over defaultRoot() and the shared user defaults (worked out on each call, so tests that
    // install other folders get their own).
    static DeviceListCache shared();
    // <caches>/ListCache
    static QString defaultRoot();
    static const QStringList &oldKeyPrefixes();

    // The file name for a key: letters, marks, digits and ".-_" are kept, every other Unicode
    // scalar becomes "_", then ".json".
    static QString fileName(const QString &key);
    QString filePath(const QString &key) const;

    std::optional<QByteArray> read(const QString &key) const;
    bool write(const QByteArray &data, const QString &key) const;
    void moveOldEntries() const;
    void removeAll() const;

    const QString &root() const { return m_root; }

private:
    QString m_root;
    Defaults *m_defaults;
};
