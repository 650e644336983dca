#include "backend/models/NativeSessionListCodec.h"

#include "backend/models/JsonArrayRuns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

QByteArray NativeSessionListCodec::encode(const QList<NativeSessionRecord> &records)
{
    QJsonArray array;
    for (const NativeSessionRecord &r : records)
        array.append(r.toStored());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

namespace {

// The whole text on the calling thread; `error` says what is wrong.
std::optional<QList<NativeSessionRecord>> decodeWhole(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not an array");
        return std::nullopt;
    }
    const QJsonArray array = doc.array();
    QList<NativeSessionRecord> out;
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString nested;
        std::optional<NativeSessionRecord> record;
        if (array.at(i).isObject())
            record = NativeSessionRecord::fromStored(array.at(i).toObject(), &nested);
        else
            nested = QStringLiteral("not an object");
        if (!record) {
            if (error)
                *error = QStringLiteral("[%1]: %2").arg(i).arg(nested);
            return std::nullopt;
        }
        out.append(std::move(*record));
    }
    return out;
}

// Below this size a list is read on the calling thread alone.
constexpr qsizetype parallelFrom = 1024 * 1024;

// The runs of a list's text, each read as an array of its own, on the pool's threads and the
// calling one; nothing when a run is unreadable or empty.
std::optional<QList<NativeSessionRecord>> decodeRuns(const QByteArray &bytes,
                                                    const QList<std::pair<qsizetype, qsizetype>> &runs)
{
    struct Shared
    {
        QByteArray bytes;
        QList<std::pair<qsizetype, qsizetype>> runs;
        std::vector<std::optional<QList<NativeSessionRecord>>> results;
        std::atomic<qsizetype> next{0};
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    shared->bytes = bytes;
    shared->runs = runs;
    shared->results.resize(size_t(runs.size()));
    // Each thread takes the next run no one has taken. The calling thread takes runs too, so
    // it waits only for runs already being read: a pool with no thread free cannot hold it up.
    const auto work = [shared] {
        for (qsizetype k; (k = shared->next.fetch_add(1)) < shared->runs.size();) {
            const auto [first, last] = shared->runs.at(k);
            QByteArray text;
            text.reserve(last - first + 2);
            text.append('[').append(QByteArrayView(shared->bytes).sliced(first, last - first)).append(']');
            shared->results[size_t(k)] = decodeWhole(text, nullptr);
            shared->done.release();
        }
    };
    for (qsizetype t = 1; t < runs.size(); ++t)
        QThreadPool::globalInstance()->start(work);
    work();
    shared->done.acquire(int(runs.size()));

    QList<NativeSessionRecord> out;
    qsizetype count = 0;
    for (const auto &result : shared->results) {
        if (!result || result->isEmpty())
            return std::nullopt;
        count += result->size();
    }
    out.reserve(count);
    for (auto &result : shared->results) {
        for (NativeSessionRecord &record : *result)
            out.append(std::move(record));
    }
    return out;
}

} // namespace

std::optional<QList<NativeSessionRecord>> NativeSessionListCodec::decode(const QByteArray &bytes, QString *error)
{
    // A long list is read in runs side by side. Whatever a run finds wrong, the whole text is
    // read again on this thread, which says where. The saved list at start is read in four:
    // with two the home screen was at times drawn before the list had come and waited for it.
    // The freed memory the further threads' heaps keep goes back with the start's own.
    const int parts = qMin(QThread::idealThreadCount(), 4);
    if (bytes.size() >= parallelFrom && parts > 1) {
        const QList<std::pair<qsizetype, qsizetype>> runs = JsonArrayRuns::cut(bytes, parts);
        if (runs.size() > 1) {
            if (std::optional<QList<NativeSessionRecord>> decoded = decodeRuns(bytes, runs))
                return decoded;
        }
    }
    return decodeWhole(bytes, error);
}
