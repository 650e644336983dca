// The texts of the lines that move while the backend works: the countdown and heartbeat line,
// its clock, and which working word a line shows.
#include "uploads/ProcessingLiveLine.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// Registers the optional with Qt's meta-type system so that a data row can hold it and QFETCH can
// read it. The macro has to stand at global scope, before the first column of this type is added.
Q_DECLARE_METATYPE(std::optional<NativeProcessingLive>)

namespace {

// One fixed UTC instant from which every offset is counted, so the expected texts don't depend on
// when or where the tests run.
const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

// Turns offsets in seconds into figures: resumeIn counts forward from now, heartbeatAgo backward.
// A missing offset leaves its time unset, which is not the same as an offset of 0. The scaling
// comes before the cast, so fractions survive: 0.2 becomes 200 ms.
NativeProcessingLive live(std::optional<double> resumeIn, std::optional<double> heartbeatAgo,
                          const QString &reason = {}, int attempt = 0)
{
    NativeProcessingLive l;
    if (resumeIn)
        l.resumeAt = now.addMSecs(qint64(*resumeIn * 1000));
    if (heartbeatAgo)
        l.heartbeatAt = now.addMSecs(-qint64(*heartbeatAgo * 1000));
    l.resumeReason = reason;
    l.attempt = attempt;
    return l;
}

} // namespace

class TestProcessingLive : public QObject
{
    Q_OBJECT

private slots:
    void liveText_data()
    {
        QTest::addColumn<std::optional<NativeProcessingLive>>("figures");
        QTest::addColumn<QString>("expected"); // "-" for no text
        QTest::newRow("no figures") << std::optional<NativeProcessingLive>() << u"-"_s;
        QTest::newRow("figures without times") << std::optional(live({}, {})) << u"-"_s;
        // A countdown rounds up, so it doesn't read 0:00 while time is left: 200 ms still shows as
        // one second.
        QTest::newRow("0.2 s ahead rounds up") << std::optional(live(0.2, {}, u"retry"_s)) << u"Trying again in 0:01"_s;
        // A resume time equal to now is no longer ahead, so the countdown gives way to the
        // heartbeat. With no heartbeat either, as in the next row, there is no text.
        QTest::newRow("resume now shows heartbeat")
            << std::optional(live(0, 12, u"retry"_s)) << u"Working · last update 12 s ago"_s;
        QTest::newRow("resume now, no heartbeat") << std::optional(live(0, {}, u"retry"_s)) << u"-"_s;
        QTest::newRow("resume in the past") << std::optional(live(-5, {}, u"restart"_s)) << u"-"_s;
        // Minutes are not carried into hours: 3725 s is 62 × 60 + 5. A reason other than "retry"
        // or "restart" gets the general "Starts in".
        QTest::newRow("minutes unbounded") << std::optional(live(3725, {}, u"other"_s)) << u"Starts in 62:05"_s;
        QTest::newRow("retry attempt 1") << std::optional(live(30, {}, u"retry"_s, 1)) << u"Trying again in 0:30"_s;
        // The attempt number is shown from the second attempt on. The row before has attempt 1 and
        // the same text without it.
        QTest::newRow("retry attempt 2")
            << std::optional(live(30, {}, u"retry"_s, 2)) << u"Trying again in 0:30 · attempt 2"_s;
        // Both times are set here; a countdown still ahead wins over the heartbeat.
        QTest::newRow("restart") << std::optional(live(60, 5, u"restart"_s)) << u"Resumes in 1:00 · nothing is lost"_s;
        QTest::newRow("empty reason") << std::optional(live(60, {})) << u"Starts in 1:00"_s;
        QTest::newRow("reason is case-sensitive") << std::optional(live(60, {}, u"Retry"_s)) << u"Starts in 1:00"_s;
        // Ages round down, unlike countdowns. From 90 s on the text counts whole minutes and drops
        // "Working": 119 s is 1 min, 120 s is 2 min.
        QTest::newRow("89.9 s ago truncates") << std::optional(live({}, 89.9)) << u"Working · last update 89 s ago"_s;
        QTest::newRow("90 s ago") << std::optional(live({}, 90)) << u"Last update 1 min ago"_s;
        QTest::newRow("119 s ago") << std::optional(live({}, 119)) << u"Last update 1 min ago"_s;
        QTest::newRow("120 s ago") << std::optional(live({}, 120)) << u"Last update 2 min ago"_s;
        // A heartbeat 30 s in the future gives a negative age, which is held at 0.
        QTest::newRow("heartbeat ahead of us") << std::optional(live({}, -30)) << u"Working · last update 0 s ago"_s;
    }
    void liveText()
    {
        QFETCH(std::optional<NativeProcessingLive>, figures);
        QFETCH(QString, expected);
        QCOMPARE(ProcessingLiveLine::text(figures, now).value_or(u"-"_s), expected);
        // The views' form gives the same text (empty for none).
        const QString viewText = ProcessingTexts::liveText(
            figures.has_value(), figures && figures->heartbeatAt ? *figures->heartbeatAt : QDateTime(),
            figures && figures->resumeAt ? *figures->resumeAt : QDateTime(), figures ? figures->resumeReason : QString(),
            figures ? figures->attempt : 0, now);
        // An empty and a null QString compare equal, so either one passes as "no text" here.
        QCOMPARE(viewText, expected == u"-"_s ? QString() : expected);
    }

    void clock_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << u"0:00"_s;
        QTest::newRow("negative") << -4.5 << u"0:00"_s;
        QTest::newRow("a fraction rounds up") << 0.2 << u"0:01"_s;
        // Rounding comes before the split into minutes and seconds: 59.01 becomes 60 and then
        // 1:00, not 0:60.
        QTest::newRow("59.01") << 59.01 << u"1:00"_s;
        QTest::newRow("an hour and more") << 3725.0 << u"62:05"_s;
        QTest::newRow("long") << 6000.0 << u"100:00"_s;
    }
    void clock()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(ProcessingLiveLine::clock(seconds), expected);
    }

    void wordIndex_data()
    {
        // The word changes every 2600 ms: the index is the number of whole steps since the
        // reference, modulo the number of words. In the "four words" row 7 steps have passed, and
        // 7 % 4 is 3.
        QTest::addColumn<qint64>("msAfterReference");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("expected");
        QTest::newRow("the reference itself") << qint64(0) << 3 << false << 0;
        QTest::newRow("just before the first change") << qint64(2599) << 3 << false << 0;
        QTest::newRow("the first change") << qint64(2600) << 3 << false << 1;
        QTest::newRow("wraps") << qint64(3 * 2600) << 3 << false << 0;
        QTest::newRow("four words") << qint64(7 * 2600 + 100) << 4 << false << 3;
        QTest::newRow("one word") << qint64(5 * 2600) << 1 << false << 0;
        // Five steps would give word 2 of 3; reduced motion holds the first word.
        QTest::newRow("reduced motion") << qint64(5 * 2600) << 3 << true << 0;
        // This many milliseconds doesn't fit 32 bits, so the division has to happen in 64 bits.
        // The result is step 307692307 and word 1.
        QTest::newRow("years later") << qint64(800'000'000'000) << 3 << false << int((800'000'000'000LL / 2600) % 3);
    }
    void wordIndex()
    {
        QFETCH(qint64, msAfterReference);
        QFETCH(int, count);
        QFETCH(bool, reduceMotion);
        QFETCH(int, expected);
        // Has to be the instant that WorkingWords::index counts from, or the rows on either side
        // of 2600 ms would fail.
        const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
        const QDateTime at = reference.addMSecs(msAfterReference);
        QCOMPARE(WorkingWords::index(at, count, reduceMotion), expected);
        // The same instant in another zone stands at the same word.
        QCOMPARE(WorkingWords::index(at.toTimeZone(QTimeZone("Asia/Kolkata")), count, reduceMotion), expected);
    }

    void words()
    {
        using Step = NativeCaptureStep;
        using Purpose = NativeCapturePurpose;
        QCOMPARE(WorkingWords::words(Step::upload, Purpose::Lecture), QStringList{u"Uploading"_s});
        QCOMPARE(WorkingWords::words(Step::transcribe, Purpose::Meeting),
                 (QStringList{u"Transcribing"_s, u"Listening closely"_s, u"Turning speech into text"_s}));
        QCOMPARE(WorkingWords::words(Step::generate, Purpose::Lecture),
                 (QStringList{u"Writing study notes"_s, u"Crystallizing"_s, u"Polishing"_s, u"Cross-checking"_s}));
        QCOMPARE(WorkingWords::words(Step::generate, Purpose::Meeting),
                 (QStringList{u"Writing the summary"_s, u"Distilling"_s, u"Finding tasks"_s}));
        QCOMPARE(WorkingWords::words(Step::save, Purpose::Meeting), QStringList{u"Saving"_s});
        // Among the lists above, only the one for generate with a lecture has four words.
        QCOMPARE(ProcessingTexts::words(2, true).size(), 4);
        QCOMPARE(ProcessingTexts::percentValue(0.5), u"50 percent"_s);
        // 12.5 rounds up to 13; rounding half to even would give 12.
        QCOMPARE(ProcessingTexts::percentValue(0.125), u"13 percent"_s);
        // NaN has no integer value, so it has to be caught before the conversion.
        QCOMPARE(ProcessingTexts::percentValue(qQNaN()), u"0 percent"_s);
    }
};

QTEST_GUILESS_MAIN(TestProcessingLive)
#include "tst_processinglive.moc"
