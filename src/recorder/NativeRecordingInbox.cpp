#include "recorder/NativeRecordingInbox.h"

#include "backend/AccountSession.h"
#include "platform/Clock.h"
#include "platform/Folders.h"
#include "recorder/RecordingFileError.h"
#include "recorder/RecordingMixdown.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUuid>
#include <QtConcurrent>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

QString isoSeconds(const QDateTime &when)
{
    return when.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

std::optional<QDateTime> readIsoSeconds(const QString &text)
{
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z\\z"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
    if (!parsed.isValid())
        return std::nullopt;
    parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

QString outboxFolderOf(const QString &path)
{
    return withExtension(path, u"capture-stream"_s);
}

} // namespace

NativeAudioRecording NativeAudioRecording::at(const QString &path, double duration)
{
    NativeAudioRecording recording;
    recording.url = path;
    recording.fileName = QFileInfo(path).fileName();
    const QString lower = recording.fileName.toLower();
    recording.mimeType = lower.endsWith(u".aac"_s)   ? u"audio/aac"_s
                         : lower.endsWith(u".pcm"_s) ? u"audio/L16"_s
                                                     : u"audio/mp4"_s;
    recording.duration = duration;
    return recording;
}

QJsonObject NativeStoredRecording::toJson() const
{
    QJsonObject object{{u"fileName"_s, fileName},
                       {u"purpose"_s, nativeCapturePurposeText(purpose)},
                       {u"durationSeconds"_s, durationSeconds},
                       {u"createdAt"_s, isoSeconds(createdAt)},
                       {u"state"_s, state == State::finished ? u"finished"_s : u"recording"_s}};
    if (interrupted)
        object.insert(u"interrupted"_s, *interrupted);
    if (ownerUserId)
        object.insert(u"ownerUserId"_s, *ownerUserId);
    return object;
}

std::optional<NativeStoredRecording> NativeStoredRecording::fromJson(const QJsonObject &object)
{
    const QJsonValue fileName = object.value(u"fileName"_s);
    const QJsonValue purpose = object.value(u"purpose"_s);
    const QJsonValue duration = object.value(u"durationSeconds"_s);
    const QJsonValue created = object.value(u"createdAt"_s);
    const QJsonValue state = object.value(u"state"_s);
    if (!fileName.isString() || !purpose.isString() || !duration.isDouble() || !created.isString()
        || !state.isString())
        return std::nullopt;
    NativeStoredRecording record;
    record.fileName = fileName.toString();
    const auto parsedPurpose = nativeCapturePurposeFromText(purpose.toString());
    const auto parsedDate = readIsoSeconds(created.toString());
    if (!parsedPurpose || !parsedDate)
        return std::nullopt;
    record.purpose = *parsedPurpose;
    record.createdAt = *parsedDate;
    record.durationSeconds = duration.toDouble();
    if (state.toString() == u"recording"_s)
        record.state = State::recording;
    else if (state.toString() == u"finished"_s)
        record.state = State::finished;
    else
        return std::nullopt;
    if (object.contains(u"interrupted"_s)) {
        if (!object.value(u"interrupted"_s).isBool())
            return std::nullopt;
        record.interrupted = object.value(u"interrupted"_s).toBool();
    }
    if (object.contains(u"ownerUserId"_s)) {
        if (!object.value(u"ownerUserId"_s).isString())
            return std::nullopt;
        record.ownerUserId = object.value(u"ownerUserId"_s).toString();
    }
    return record;
}

NativeRecordingInbox::NativeRecordingInbox(QString directory, AccountSession *account, Clock &clock, QObject *parent)
    : QObject(parent), m_directory(std::move(directory)), m_account(account), m_clock(clock)
{
}

QString NativeRecordingInbox::standardDirectory()
{
    return Folders::current().applicationSupport + u"/InboxRecordings"_s;
}

QString NativeRecordingInbox::prefix(Kind kind)
{
    switch (kind) {
    case Kind::recording:
        return u"tovrin-recording"_s;
    case Kind::live:
        return u"tovrin-live"_s;
    case Kind::note:
        return u"tovrin-note"_s;
    }
    return {};
}

QString NativeRecordingInbox::defaultExtension(Kind kind)
{
    return kind == Kind::note ? u"m4a"_s : u"aac"_s;
}

QString NativeRecordingInbox::currentProfileId() const
{
    return m_account && m_account->isSignedIn() ? m_account->userId() : QString();
}

bool NativeRecordingInbox::ensureDirectory() const
{
    return QFileInfo(m_directory).isDir() || Folders::makePrivateDir(m_directory);
}

void NativeRecordingInbox::writeMetadata(const NativeStoredRecording &record) const
{
    ensureDirectory();
    QSaveFile file(m_directory + QLatin1Char('/') + record.fileName + u".json"_s);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
    file.commit();
}

std::optional<NativeStoredRecording> NativeRecordingInbox::readMetadata(const QString &fileName) const
{
    QFile file(m_directory + QLatin1Char('/') + fileName + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return NativeStoredRecording::fromJson(document.object());
}

QList<NativeStoredRecording> NativeRecordingInbox::allMetadata() const
{
    QList<NativeStoredRecording> records;
    const QStringList names = QDir(m_directory).entryList(QDir::Files, QDir::Name);
    for (const QString &name : names) {
        if (!name.endsWith(u".m4a.json"_s) && !name.endsWith(u".aac.json"_s) && !name.endsWith(u".pcm.json"_s))
            continue;
        if (auto record = readMetadata(name.chopped(5)))
            records.append(*record);
    }
    return records;
}

QString NativeRecordingInbox::makeRecordingURL(Kind kind, const std::optional<QString> &fileExtension)
{
    if (!ensureDirectory())
        throw RecordingFileError(RecordingFileError::Code::writeUnknown, m_directory);
    const QString name = prefix(kind) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QLatin1Char('.') + fileExtension.value_or(defaultExtension(kind));
    m_inUse.insert(name);
    return m_directory + QLatin1Char('/') + name;
}

void NativeRecordingInbox::track(const QString &path, NativeCapturePurpose purpose)
{
    const QString name = QFileInfo(path).fileName();
    m_inUse.insert(name);
    NativeStoredRecording record;
    record.fileName = name;
    record.purpose = purpose;
    record.createdAt = m_clock.now();
    record.state = NativeStoredRecording::State::recording;
    record.ownerUserId = currentProfileId();
    writeMetadata(record);
}

void NativeRecordingInbox::markFinished(const NativeAudioRecording &recording, NativeCapturePurpose purpose)
{
    m_inUse.insert(recording.fileName);
    NativeStoredRecording record;
    if (auto stored = readMetadata(recording.fileName)) {
        record = *stored;
    } else {
        record.fileName = recording.fileName;
        record.createdAt = m_clock.now();
    }
    record.purpose = purpose;
    record.durationSeconds = recording.duration;
    record.state = NativeStoredRecording::State::finished;
    if (!record.ownerUserId || record.ownerUserId->isEmpty())
        record.ownerUserId = currentProfileId();
    writeMetadata(record);
}

void NativeRecordingInbox::release(const QString &fileName)
{
    m_inUse.remove(fileName);
    refresh();
}

QCoro::Task<NativeAudioRecording> NativeRecordingInbox::finalize(NativeAudioRecording recording)
{
    if (QFileInfo(recording.url).suffix().toLower() != u"pcm"_s)
        co_return recording;
    // The raw track becomes an M4A file on a worker thread; the marks move on the main thread.
    const QString source = recording.url;
    const QString target = withExtension(source, u"m4a"_s);
    QFuture<bool> encoding = QtConcurrent::run([source, target] {
        try {
            RecordingMixdown::render({source}, target);
            return QFileInfo(target).size() > 0;
        } catch (...) {
            QFile::remove(target);
            return false;
        }
    });
    const bool encoded = co_await encoding;
    if (!encoded)
        co_return recording;
    const QString oldName = recording.fileName;
    const QString newName = QFileInfo(target).fileName();
    if (auto stored = readMetadata(oldName)) {
        stored->fileName = newName;
        writeMetadata(*stored);
    }
    if (m_inUse.remove(oldName))
        m_inUse.insert(newName);
    if (m_claimed.remove(oldName))
        m_claimed.insert(newName);
    QFile::remove(source);
    QFile::remove(m_directory + QLatin1Char('/') + oldName + u".json"_s);
    refresh();
    NativeAudioRecording finalized = NativeAudioRecording::at(target, recording.duration);
    co_return finalized;
}

bool NativeRecordingInbox::claim(const NativeStoredRecording &recording)
{
    if (m_inUse.contains(recording.fileName) || m_claimed.contains(recording.fileName))
        return false;
    m_claimed.insert(recording.fileName);
    return true;
}

void NativeRecordingInbox::unclaim(const QString &fileName)
{
    m_claimed.remove(fileName);
    refresh();
}

void NativeRecordingInbox::remove(const QString &fileName, bool serverSaved)
{
    m_inUse.remove(fileName);
    m_claimed.remove(fileName);
    const QString location = m_directory + QLatin1Char('/') + fileName;
    if (QFileInfo(outboxFolderOf(location)).exists() || serverSaved) {
        QFile::remove(withExtension(location, u"aac"_s));
        QFile::remove(withExtension(location, u"m4a"_s));
    }
    QDir(outboxFolderOf(location)).removeRecursively();
    QFile::remove(location);
    QFile::remove(location + u".json"_s);
    refresh();
}

void NativeRecordingInbox::removeAll(const QString &ownedBy)
{
    if (ownedBy.isEmpty())
        return;
    for (const NativeStoredRecording &record : allMetadata()) {
        if (record.ownerUserId && *record.ownerUserId == ownedBy && !m_inUse.contains(record.fileName))
            remove(record.fileName, false);
    }
    refresh();
}

void NativeRecordingInbox::refresh()
{
    const QString profile = currentProfileId();
    QList<NativeStoredRecording> listed;
    for (const NativeStoredRecording &record : allMetadata()) {
        if (record.state != NativeStoredRecording::State::finished)
            continue;
        if (record.ownerUserId && !record.ownerUserId->isEmpty() && *record.ownerUserId != profile)
            continue;
        if (m_inUse.contains(record.fileName))
            continue;
        if (!QFileInfo::exists(m_directory + QLatin1Char('/') + record.fileName))
            continue;
        listed.append(record);
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const NativeStoredRecording &a, const NativeStoredRecording &b) { return a.createdAt > b.createdAt; });
    m_unsaved = listed;
    emit unsavedChanged();
}
