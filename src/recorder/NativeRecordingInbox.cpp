/*
 * Keeps each recording as an audio file with a JSON sidecar, and refresh() rebuilds the unsaved
 * list from that folder. A recording's path is made and marked in use, tracked, marked finished,
 * finalized into M4A and at last removed; refresh() leaves it out while the in-use mark stands.
 * The in-use and claimed sets live in memory and are keyed by file name, so a rename must move
 * both. Conversions run on worker threads, while sidecars and marks change on the main thread.
 * ADTS files are measured by walking their frames, other formats through FFmpeg.
 */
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

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace Qt::Literals::StringLiterals;

namespace {

// Milliseconds are dropped here, so a createdAt read back from a sidecar can be up to a second
// earlier than the one written.
QString isoSeconds(const QDateTime &when)
{
    return when.toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
}

std::optional<QDateTime> readIsoSeconds(const QString &text)
{
    // The pattern fixes the length and the digit positions before Qt parses; \z also refuses a
    // trailing newline, which $ would let through.
    static const QRegularExpression form(u"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z\\z"_s);
    if (!form.match(text).hasMatch())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(text, u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s);
    if (!parsed.isValid())
        return std::nullopt;
    // The quoted Z is matched as a plain letter and sets no zone, so the parsed time counts as
    // local. This keeps the clock fields and only declares them to be UTC.
    parsed.setTimeZone(QTimeZone::utc());
    return parsed;
}

// Only the last extension is replaced: "a.b.aac" with "m4a" gives "a.b.m4a" in the same folder.
QString withExtension(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') + extension;
}

// The AAC file and the M4A made from it share one folder: "x.aac" and "x.m4a" both give
// "x.capture-stream". It can therefore still be found after finalize() has renamed the recording.
QString outboxFolderOf(const QString &path)
{
    return withExtension(path, u"capture-stream"_s);
}

// Where the whole ADTS frames of a file end, how many samples they hold and at which rate.
struct AdtsScan
{
    bool readable = false;
    qint64 wholeBytes = 0;
    qint64 samples = 0;
    int sampleRate = 0;
};

// Hops from header to header without decoding and stops at the first position that does not start
// a whole frame of the same rate. A file that opens but holds no frame is readable with zero
// bytes, samples and rate.
AdtsScan scanAdts(const QString &path)
{
    static constexpr int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    AdtsScan scan;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return scan;
    scan.readable = true;
    const qint64 size = file.size();
    qint64 pos = 0;
    // Read in blocks; a frame is at most 8191 bytes, so a header never straddles two reads
    // unseen.
    QByteArray block;
    qint64 blockStart = 0;
    while (pos + 7 <= size) {
        // Reloads when the seven header bytes are not all in the block, starting at the frame
        // itself. A header at 1048573 would end at 1048580, past the first block's 1048576 bytes,
        // so the next block starts at 1048573.
        if (pos < blockStart || pos + 7 > blockStart + block.size()) {
            if (!file.seek(pos))
                break;
            block = file.read(1 << 20);
            blockStart = pos;
            if (block.size() < 7)
                break;
        }
        const auto *h = reinterpret_cast<const unsigned char *>(block.constData() + (pos - blockStart));
        // Checks the twelve sync bits and that the two layer bits are zero, and ignores the
        // version and checksum bits. FF F1 and FF F9 pass; FF FB, an MP3 header, does not.
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0)
            break;
        const int rateIndex = (h[2] >> 2) & 0x0F;
        if (rateIndex >= int(std::size(rates)))
            break;
        // The frame length, header included, is 13 bits spread over three bytes: low bits 0 in
        // h[3], 0x2E in h[4] and 0x7F in h[5] give 368 + 3 = 371 bytes.
        const qint64 length = (qint64(h[3] & 0x03) << 11) | (qint64(h[4]) << 3) | (h[5] >> 5);
        const int headerLength = (h[1] & 0x01) ? 7 : 9;
        // A length below the header size is refused, since a length of zero would keep the loop at
        // the same position for good. A last frame that runs past the end of the file is not
        // counted.
        if (length < headerLength || pos + length > size)
            break;
        // The first frame sets the rate. A later change ends the scan, because the sample total is
        // divided by a single rate to get seconds.
        if (scan.sampleRate == 0)
            scan.sampleRate = rates[rateIndex];
        else if (scan.sampleRate != rates[rateIndex])
            break;
        // The low two bits hold the number of AAC blocks in the frame minus one, and each block is
        // 1024 samples.
        scan.samples += qint64((h[6] & 0x03) + 1) * 1024;
        pos += length;
        scan.wholeBytes = pos;
    }
    return scan;
}

bool startsAsAdts(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(2);
    return head.size() == 2 && uchar(head[0]) == 0xFF && (uchar(head[1]) & 0xF6) == 0xF0;
}

// Seconds of the first audio stream of a container file; nothing when unreadable.
std::optional<double> containerSeconds(const QString &path)
{
    AVFormatContext *context = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&context, name.constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    std::optional<double> seconds;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        const int index = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream *stream = context->streams[index];
            // The stream's own length comes first, in time base units: 480000 at 1/48000 is 10
            // seconds. The container's length is the fallback, in microseconds, so 2500000 is 2.5
            // seconds.
            if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
                seconds = double(stream->duration) * av_q2d(stream->time_base);
            else if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
                seconds = double(context->duration) / AV_TIME_BASE;
        }
    }
    avformat_close_input(&context);
    return seconds;
}

// Copies the audio packets of `source` into an "ipod" (M4A) file without encoding them again.
bool remuxToM4A(const QString &source, const QString &target)
{
    AVFormatContext *input = nullptr;
    const QByteArray sourceName = QFile::encodeName(source);
    const QByteArray targetName = QFile::encodeName(target);
    if (avformat_open_input(&input, sourceName.constData(), nullptr, nullptr) < 0)
        return false;
    // Everything the cleanup needs is declared before the first goto, since C++ does not allow a
    // jump past an initialisation into its scope.
    AVFormatContext *output = nullptr;
    AVPacket *packet = av_packet_alloc();
    bool ok = false;
    bool headerWritten = false;
    int index = -1;
    AVStream *out = nullptr;
    if (avformat_find_stream_info(input, nullptr) < 0)
        goto done;
    index = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0 || avformat_alloc_output_context2(&output, nullptr, "ipod", targetName.constData()) < 0 || !output)
        goto done;
    out = avformat_new_stream(output, nullptr);
    if (!out || avcodec_parameters_copy(out->codecpar, input->streams[index]->codecpar) < 0)
        goto done;
    // The source's codec tag belongs to another container; zero lets the M4A muxer choose its own.
    out->codecpar->codec_tag = 0;
    out->time_base = input->streams[index]->time_base;
    if (avio_open(&output->pb, targetName.constData(), AVIO_FLAG_WRITE) < 0)
        goto done;
    if (avformat_write_header(output, nullptr) < 0)
        goto done;
    headerWritten = true;
    ok = true;
    // A read error ends this loop just as the end of the file does, so a copy cut short can still
    // return true. rewrapAsM4A() catches that by comparing lengths.
    while (av_read_frame(input, packet) >= 0) {
        if (packet->stream_index == index) {
            packet->stream_index = 0;
            // Writing the header may have changed the output stream's time base, so timestamps are
            // converted with the value it has now, not with the one set above.
            av_packet_rescale_ts(packet, input->streams[index]->time_base, out->time_base);
            packet->pos = -1;
            if (av_interleaved_write_frame(output, packet) < 0)
                ok = false;
        }
        av_packet_unref(packet);
        if (!ok)
            break;
    }
    // The trailer holds the index that a player needs, so a copy whose trailer fails counts as
    // failed even if every packet was written.
    if (av_write_trailer(output) < 0)
        ok = false;
done:
    (void)headerWritten;
    if (output) {
        if (output->pb)
            avio_closep(&output->pb);
        avformat_free_context(output);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    return ok;
}

} // namespace

std::optional<double> NativeRecordingInbox::playableDuration(const QString &path)
{
    // The choice goes by the first two bytes, not the extension. For ADTS, 469 frames of 1024
    // samples at 48000 Hz are 480256 samples, about 10.005 seconds.
    if (startsAsAdts(path)) {
        const AdtsScan scan = scanAdts(path);
        if (scan.sampleRate > 0 && scan.samples > 0)
            return double(scan.samples) / scan.sampleRate;
        return std::nullopt;
    }
    return containerSeconds(path);
}

// The cut falls where scanAdts() stopped, so whatever follows the first break in the frame chain
// goes too, and a file that does not begin with a whole frame becomes empty.
bool NativeRecordingInbox::trimToWholeFrames(const QString &aacPath)
{
    const AdtsScan scan = scanAdts(aacPath);
    if (!scan.readable)
        return false;
    if (scan.wholeBytes == QFileInfo(aacPath).size())
        return true;
    return QFile::resize(aacPath, scan.wholeBytes);
}

// With a source of 60.0 seconds a target of 59.2 is kept and one of 58.9 is refused. A longer
// target passes, and an unknown length on either side refuses.
bool NativeRecordingInbox::rewrapKeepsLength(std::optional<double> sourceSeconds, std::optional<double> targetSeconds)
{
    // The new container must hold the whole recording, give or take a second.
    return sourceSeconds && targetSeconds && *targetSeconds >= *sourceSeconds - 1.0;
}

QCoro::Task<std::optional<QString>> NativeRecordingInbox::rewrapAsM4A(QString aacPath)
{
    const QString target = withExtension(aacPath, u"m4a"_s);
    // The worker gets its own copies of both paths and touches no inbox state. A leftover target
    // is deleted first, and each failing path deletes the new one, so no partial M4A stays beside
    // the source, which is left alone.
    QFuture<std::optional<QString>> work = QtConcurrent::run([aacPath, target]() -> std::optional<QString> {
        QFile::remove(target);
        if (!remuxToM4A(aacPath, target)) {
            QFile::remove(target);
            return std::nullopt;
        }
        if (rewrapKeepsLength(playableDuration(aacPath), playableDuration(target)))
            return target;
        QFile::remove(target);
        return std::nullopt;
    });
    co_return co_await work;
}

void NativeRecordingInbox::recoverInterrupted()
{
    for (NativeStoredRecording record : allMetadata()) {
        // A file in use belongs to a recorder of this run, so its "recording" state is true and
        // must stay.
        if (record.state != NativeStoredRecording::State::recording || m_inUse.contains(record.fileName))
            continue;
        const QString path = m_directory + QLatin1Char('/') + record.fileName;
        if (QFileInfo(path).suffix().toLower() == u"aac"_s)
            trimToWholeFrames(path);
        // An unreadable file is still marked finished, with a length of 0, so it does not stay in
        // the "recording" state.
        record.durationSeconds = playableDuration(path).value_or(0);
        record.state = NativeStoredRecording::State::finished;
        record.interrupted = true;
        writeMetadata(record);
    }
}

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
    // The optional keys are left out when unset, so reading the sidecar back gives unset again and
    // not false or an empty string.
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
    // An optional key may be absent, but when present with the wrong type, null included, it
    // rejects the whole sidecar.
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

// An empty string stands for nobody: no account, one already destroyed, or one that is signed out.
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
    // QSaveFile replaces the sidecar only on commit, so a crash or a failed write leaves the
    // previous one whole. Callers are not told about a failure.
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
        // Cuts the five characters of ".json", so "x.aac.json" is read as the sidecar of "x.aac".
        // A sidecar that does not parse is passed over and stays on disk.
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
    // Only the name is reserved; no file is created here. The mark lasts until release() or
    // remove(), and finalize() carries it over to a new name.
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
    // Signed out, this stores an empty owner, which markFinished() replaces with the account
    // signed in by then.
    record.ownerUserId = currentProfileId();
    writeMetadata(record);
    if (m_streaming.start)
        m_streaming.start(path, purpose);
}

void NativeRecordingInbox::markFinished(const NativeAudioRecording &recording, NativeCapturePurpose purpose)
{
    m_inUse.insert(recording.fileName);
    NativeStoredRecording record;
    // Starting from the stored sidecar keeps the creation time, an owner already set and the
    // interrupted flag. Without one, the creation time is that of this call.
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
    // The inbox can be destroyed while this coroutine is suspended, so after each wait the pointer
    // is checked before a member is used.
    QPointer<NativeRecordingInbox> self(this);
    if (m_streaming.stopped) {
        // The stream is ended and sealed before the file is converted.
        co_await m_streaming.stopped(recording.url);
        if (!self)
            co_return recording;
    }
    const QString suffix = QFileInfo(recording.url).suffix().toLower();
    const QString source = recording.url;
    std::optional<QString> target;
    if (suffix == u"aac"_s) {
        target = co_await rewrapAsM4A(source);
    } else if (suffix == u"pcm"_s) {
        // A raw track becomes an M4A file on a worker thread.
        const QString m4a = withExtension(source, u"m4a"_s);
        QFuture<bool> encoding = QtConcurrent::run([source, m4a] {
            try {
                RecordingMixdown::render({source}, m4a);
                return QFileInfo(m4a).size() > 0;
            } catch (...) {
                QFile::remove(m4a);
                return false;
            }
        });
        if (co_await encoding)
            target = m4a;
    }
    // Another file type or a failed conversion leaves no target, and the recording comes back
    // under its old name with its sidecar and marks as they were.
    if (!self || !target)
        co_return recording;

    // The marks and the sidecar move to the new name on the main thread.
    const QString oldName = recording.fileName;
    const QString newName = QFileInfo(*target).fileName();
    // The new sidecar is written before the old one is deleted, so a quit in between does not
    // leave the audio without a sidecar.
    if (auto stored = readMetadata(oldName)) {
        stored->fileName = newName;
        writeMetadata(*stored);
    }
    // The marks now stand under the new name, so later calls to release(), unclaim() or remove()
    // must use the file name of the returned recording.
    if (m_inUse.remove(oldName))
        m_inUse.insert(newName);
    if (m_claimed.remove(oldName))
        m_claimed.insert(newName);
    // A streamed recording keeps its AAC file (the stream still reads it) until it is removed.
    if (!QFileInfo(outboxFolderOf(source)).exists())
        QFile::remove(source);
    QFile::remove(m_directory + QLatin1Char('/') + oldName + u".json"_s);
    refresh();
    co_return NativeAudioRecording::at(*target, recording.duration);
}

bool NativeRecordingInbox::claim(const NativeStoredRecording &recording)
{
    // A file a recorder still holds cannot be claimed, nor can one claimed before. A claimed
    // recording stays in the unsaved list, since refresh() does not look at claims.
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
    // Streaming removes the outbox folder: at once when the server saved the recording, else
    // once the server has heard that the stream is cancelled. Without streaming nobody can tell
    // the server, and the folder goes now.
    if (m_streaming.remove)
        m_streaming.remove(location, serverSaved);
    else
        QDir(outboxFolderOf(location)).removeRecursively();
    // finalize() may have kept the AAC file beside the M4A for the stream, so both names are
    // deleted here, whichever of them the caller passed.
    if (QFileInfo(outboxFolderOf(location)).exists() || serverSaved) {
        QFile::remove(withExtension(location, u"aac"_s));
        QFile::remove(withExtension(location, u"m4a"_s));
    }
    QFile::remove(location);
    QFile::remove(location + u".json"_s);
    refresh();
}

void NativeRecordingInbox::removeAll(const QString &ownedBy)
{
    // Recordings made while signed out are stored with an empty owner, and an empty argument would
    // match and delete them all.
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
    if (!m_recovered) {
        // Recovery runs once per inbox, on the first refresh, before the list is built, so
        // recordings it repairs are already in that first list.
        m_recovered = true;
        recoverInterrupted();
    }
    const QString profile = currentProfileId();
    QList<NativeStoredRecording> listed;
    for (const NativeStoredRecording &record : allMetadata()) {
        if (record.state != NativeStoredRecording::State::finished)
            continue;
        // A recording without an owner, or with an empty one, is listed for whoever is signed in,
        // and also when nobody is.
        if (record.ownerUserId && !record.ownerUserId->isEmpty() && *record.ownerUserId != profile)
            continue;
        if (m_inUse.contains(record.fileName))
            continue;
        // A sidecar whose audio is gone is only left out of the list, not deleted.
        if (!QFileInfo::exists(m_directory + QLatin1Char('/') + record.fileName))
            continue;
        listed.append(record);
    }
    // Newest first. Times are whole seconds, so ties are likely; the stable sort keeps those in
    // the file name order of allMetadata().
    std::stable_sort(listed.begin(), listed.end(),
                     [](const NativeStoredRecording &a, const NativeStoredRecording &b) { return a.createdAt > b.createdAt; });
    m_unsaved = listed;
    emit unsavedChanged();
}
