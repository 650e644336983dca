/*
 * Builds a deterministic JSON list of sessions: the same count and base time give the same bytes,
 * as nothing here reads a clock or a random source. sessionList calls sessionObject for each
 * index, and remainders of that index choose the title, type, field forms and optional keys. All
 * times are counted back from the base time and written by stamp.
 */
#pragma once

// The benchmarks' list of sessions as the backend sends it: 1,000 sessions with 30-minute
// transcripts (every hundredth with 6,000 timed segments and word timings).
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace {

// The word lookup takes its index modulo 16, so that number must change with the length of this
// table.
const char *const kWords[] = {"the",   "plan", "for",    "next",  "quarter", "needs", "a",      "budget",
                              "review", "and",  "owners", "should", "send",    "notes", "before", "Friday"};

inline QString stamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

// One session object as the backend sends it. Every session carries a 30-minute transcript;
// every hundredth one also has its full list of timed segments (6,000, two seconds each,
// with word timings), the others 300 segments.
inline QJsonObject sessionObject(int i, const QDateTime &base)
{
    // Each session is 3,617 seconds older than the one before, so the list runs newest first
    // without ties: session 2 is 7,234 seconds before base.
    const QDateTime created = base.addSecs(-3600LL * i - 17 * i);
    const int segmentCount = i % 100 == 0 ? 6000 : 300;
    // In seconds: 1800.0 / 6000 gives 0.3, 1800.0 / 300 gives 6.
    const double segmentLength = 1800.0 / segmentCount;
    QJsonArray segments;
    QString transcript;
    // Two neighbouring segments use all 16 words once, so a segment averages under 47 characters
    // with its separators and the string need not grow.
    transcript.reserve(segmentCount * 48);
    for (int s = 0; s < segmentCount; ++s) {
        QString text;
        QJsonArray words;
        for (int w = 0; w < 8; ++w) {
            // Session 0 starts at "the", its next segment at "review"; adding i shifts the text
            // between neighbouring sessions. A negative i could index before the table.
            const QString word = QString::fromLatin1(kWords[(s * 8 + w + i) % 16]);
            text += word + (w < 7 ? QStringLiteral(" ") : QStringLiteral("."));
            // Other sessions still send "words", as an empty array. In a long one, segment 1, word
            // 2 runs from 0.375 to 0.4125 seconds.
            if (i % 100 == 0)
                words.append(QJsonObject{{"text", word},
                                         {"start", s * segmentLength + w * segmentLength / 8},
                                         {"end", s * segmentLength + (w + 1) * segmentLength / 8}});
        }
        transcript += text + (s % 10 == 9 ? QStringLiteral("\n\n") : QStringLiteral(" "));
        segments.append(QJsonObject{{"speaker", QStringLiteral("Speaker %1").arg(1 + s % 3)},
                                    {"start", s * segmentLength},
                                    {"end", (s + 1) * segmentLength},
                                    {"text", text},
                                    {"words", words}});
    }
    QJsonObject insights{
        {"summary", QJsonArray{"Budget review moves to Friday.", "Owners send notes first.", "Hiring is on hold."}},
        {"actions", QJsonArray{QJsonObject{{"title", "Send notes"}, {"owner", "Ana"}, {"next_step", "Draft today"}},
                               "Book the room"}},
        {"decisions", QJsonArray{"Keep the plan"}},
        {"unresolvedQuestions", QJsonArray{"Who signs off?"}},
        {"deadlines", QJsonArray{"Send slides by Friday", "No deadline mentioned", "Report due 5pm"}},
        {"topics", QJsonArray{"Budget", "Hiring"}},
        {"summaryChanges", QJsonArray{QJsonObject{{"index", 1}, {"kind", "Added"}}}},
    };
    // The duration is a number when i divides by 3, otherwise a string, so a reader must accept
    // both.
    QJsonObject o{
        {"id", QStringLiteral("session-%1").arg(i)},
        {"title", i % 7 == 0 ? QStringLiteral("Recording %1").arg(i) : QStringLiteral("Weekly sync %1").arg(i)},
        {"type", i % 4 == 0 ? "lecture" : "meeting"},
        {"createdAt", stamp(created)},
        {"occurredAt", stamp(created.addSecs(-300))},
        {"updatedAt", stamp(created.addSecs(2400))},
        {"durationMs", i % 3 == 0 ? QJsonValue(1'800'000) : QJsonValue("1800000")},
        {"transcript", transcript},
        {"transcriptSegments", segments},
        {"insights", insights},
        {"userId", "user-1"},
        {"audioName", "capture.m4a"},
        {"speakerNames", QJsonObject{{"Speaker 1", "Ana"}}},
        {"chat", QJsonArray{QJsonObject{{"role", "user"}, {"content", "What was decided?"}, {"createdAt", stamp(created)}},
                            QJsonObject{{"role", "assistant"}, {"content", "The plan stays."}}}},
    };
    if (i % 4 == 0)
        o.insert("studyMaterial", QJsonObject{{"recap", "Recap of the lecture."}, {"sourceFingerprint", "x"}});
    // Indices 5, 15, 25 and so on are odd, so a shared session never carries study material.
    if (i % 10 == 5) {
        o.insert("sharedWithMe", true);
        o.insert("sharedAt", stamp(created.addDays(3)));
    }
    return o;
}

inline QByteArray sessionList(int count, const QDateTime &base)
{
    QJsonArray list;
    // A count of zero leaves the array empty and yields "[]".
    for (int i = 0; i < count; ++i)
        list.append(sessionObject(i, base));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace
