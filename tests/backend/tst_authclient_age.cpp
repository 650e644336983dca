/*
 * Checks the minimum-age rule, the refusal block and the account age client, with a scripted
 * transport in place of a network. Data-driven slots feed their rows to the code under test. The
 * client tests set the shared answer, run the coroutine to its end and then look at the last
 * request the shared transport recorded. The answer is read at the moment of sending, so a test
 * must set it before it makes the call. Dates, zones and moments are passed in explicitly, so no
 * result depends on the machine's clock.
 */
#include "backend/auth/AccountAgeClient.h"
#include "backend/auth/NativeAgeGate.h"
#include "platform/Defaults.h"
#include "tst_authclient_fakes.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Turns a thrown AuthError into a value that can be compared; nullopt means the task ended without
// failure. The task's result is dropped, and an exception of another type is not caught here. For
// a task without a value the non-template runTask overload is chosen.
template<typename T>
std::optional<AuthError> failureOf(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AuthError &error) {
        return error;
    }
    return std::nullopt;
}

const QTimeZone utc = QTimeZone::utc();

} // namespace

class TestAuthClientAge : public QObject
{
    Q_OBJECT

    ScriptedTransport transport;
    // Copied by the script for every request, so it stays in force until a test assigns another
    // one. init() does not reset it.
    ScriptedAnswer answer;

private slots:
    // QtTest calls this before each test function and before each data row, so requests.last()
    // can't return a request left over from an earlier row.
    void init()
    {
        transport.requests.clear();
        // Captures this and not a copy of the answer, so a later assignment to the member changes
        // the reply without a new script.
        transport.script = [this](const HTTPRequest &) { return answer; };
    }

    void age_data()
    {
        QTest::addColumn<QDate>("born");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("oldEnough");
        QTest::newRow("13th birthday") << QDate(2013, 3, 1) << QDate(2026, 3, 1) << true;
        QTest::newRow("one day short") << QDate(2013, 3, 2) << QDate(2026, 3, 1) << false;
        // 2025 has no 29 February. QDate::addYears(13) would give 28 February 2025 and let this
        // person in a day early; this row and the next pin the change to 1 March.
        QTest::newRow("29 Feb, 28 Feb of the 13th year") << QDate(2012, 2, 29) << QDate(2025, 2, 28) << false;
        QTest::newRow("29 Feb, 1 Mar of the 13th year") << QDate(2012, 2, 29) << QDate(2025, 3, 1) << true;
        QTest::newRow("born later than now") << QDate(2027, 1, 1) << QDate(2026, 3, 1) << false;
        QTest::newRow("long ago") << QDate(1950, 6, 15) << QDate(2026, 3, 1) << true;
    }
    void age()
    {
        QFETCH(QDate, born);
        QFETCH(QDate, today);
        QFETCH(bool, oldEnough);
        // The time of day does not count, only the calendar day in the given zone.
        const QDateTime bornAt(born, QTime(23, 59), utc);
        // In the birthday row only 12 years, 364 days and a few minutes lie between 23:59 on the
        // day of birth and 00:01 now, so comparing moments instead of dates would refuse wrongly.
        const QDateTime now(today, QTime(0, 1), utc);
        QCOMPARE(NativeAgeGate::isOldEnough(bornAt, now, utc), oldEnough);
    }

    void daysAreTakenInTheGivenZone()
    {
        // 02:00 UTC on 1 March is still 28 February in New York.
        const QTimeZone newYork("America/New_York");
        // Noon in New York is 17:00 UTC, so the birth date is 1 March in both zones. Only the date
        // of now differs between the two checks below.
        const QDateTime born(QDate(2013, 3, 1), QTime(12, 0), newYork);
        const QDateTime now(QDate(2026, 3, 1), QTime(2, 0), utc);
        QVERIFY(NativeAgeGate::isOldEnough(born, now, utc));
        QVERIFY(!NativeAgeGate::isOldEnough(born, now, newYork));
    }

    void birthDateText()
    {
        QCOMPARE(NativeAgeGate::birthDateText(QDateTime(QDate(2001, 3, 5), QTime(23, 0), utc), utc), "2001-03-05");
        // The year is padded to four digits, so the text keeps its yyyy-MM-dd shape.
        QCOMPARE(NativeAgeGate::birthDateText(QDate(987, 1, 2)), "0987-01-02");
    }

    void confirmationMetadata()
    {
        const QDateTime moment(QDate(2024, 5, 1), QTime(9, 5, 7, 900), utc);
        // The moment is handed over as 18:05:07.900 in Tokyo. The expected text shows that it is
        // converted back to UTC and that the milliseconds are cut off, not rounded up to 08.
        const QJsonObject metadata = NativeAgeGate::confirmationMetadata(moment.toTimeZone(QTimeZone("Asia/Tokyo")));
        QCOMPARE(metadata.value("age_confirmed_at").toString(), "2024-05-01T09:05:07Z");
        QCOMPARE(metadata.value("age_minimum").toInt(), 13);
        QCOMPARE(metadata.size(), 2);
    }

    void refusalBlocksForADay()
    {
        QTemporaryDir dir;
        // The directory is declared before the defaults, so it is removed only after the object
        // that uses its file is gone.
        Defaults defaults(dir.filePath("defaults.ini"));
        const QDateTime t(QDate(2026, 1, 1), QTime(10, 0), utc);
        QVERIFY(!NativeAgeGate::isBlocked(defaults, t));
        NativeAgeGate::rememberRefusal(defaults, t);
        // The end of the block is exclusive: second 86'399 is still blocked, second 86'400 is
        // free.
        QVERIFY(NativeAgeGate::isBlocked(defaults, t.addSecs(86'399)));
        QVERIFY(!NativeAgeGate::isBlocked(defaults, t.addSecs(86'400)));
        // A second refusal during the block does not extend it.
        NativeAgeGate::rememberRefusal(defaults, t.addSecs(3600));
        // Had the refusal an hour later started a new day, the block would last until t + 90'000 s
        // and this check would fail.
        QVERIFY(!NativeAgeGate::isBlocked(defaults, t.addSecs(86'400)));
        // The key is shared with the account store's gate.
        QCOMPARE(defaults.value("tovrin.ageGate.blockedUntil").toDouble(), double(t.toSecsSinceEpoch() + 86'400));
    }

    void isRequired_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected"); // -1: no answer
        QTest::newRow("true") << 200 << QByteArray("{\"ageConfirmationRequired\":true}") << 1;
        QTest::newRow("false") << 200 << QByteArray("{\"ageConfirmationRequired\":false}") << 0;
        QTest::newRow("empty object") << 200 << QByteArray("{}") << 0;
        // Only a JSON boolean counts as a yes. Text gives false, as a missing key does, and not
        // "no answer".
        QTest::newRow("text instead of boolean") << 200 << QByteArray("{\"ageConfirmationRequired\":\"true\"}") << 0;
        // Another 2xx status is not enough: the body is right here, yet the result is empty.
        QTest::newRow("201") << 201 << QByteArray("{\"ageConfirmationRequired\":true}") << -1;
        QTest::newRow("401") << 401 << QByteArray("{}") << -1;
        QTest::newRow("a list") << 200 << QByteArray("[true]") << -1;
        QTest::newRow("not JSON") << 200 << QByteArray("yes") << -1;
        QTest::newRow("unreachable") << 0 << QByteArray() << -1;
    }
    void isRequired()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        // Status 0 is the table's mark for an unreachable host. The transport then throws, and the
        // client must turn that into an empty optional, since runTask would rethrow an escaping
        // failure.
        answer = status == 0 ? ScriptedAnswer::offline() : ScriptedAnswer{status, body, false, 0};
        AccountAgeClient client(QUrl("https://api.example.com/prefix/"), &transport);
        const auto required = runTask(client.isRequired("tok"));
        QCOMPARE(required.has_value(), expected >= 0);
        if (required)
            QCOMPARE(int(*required), expected);
        // The transport records a request before it answers or throws, so last() is valid in the
        // unreachable row too.
        const HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://api.example.com/prefix/api/user-profile");
        QCOMPARE(sent.method, "GET");
        QCOMPARE(sent.header("Authorization"), "Bearer tok");
        QCOMPARE(sent.timeoutMs, 20'000);
    }

    void confirm_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "confirmed", "refused", or "rejected:..."/"unavailable:..."
        QTest::newRow("204 without body") << 204 << QByteArray() << "confirmed";
        QTest::newRow("under age") << 403 << QByteArray("{\"code\":\"under_age\",\"error\":\"x\"}") << "refused";
        QTest::newRow("403 other code") << 403 << QByteArray("{\"code\":\"other\",\"error\":\"Not today.\"}")
                                        << "rejected:Not today.";
        QTest::newRow("403 empty") << 403 << QByteArray() << "rejected:Your date of birth could not be confirmed.";
        // An error text that is present but empty is passed on as it is; the standard sentence
        // stands in only when the field is missing, as in the 401 row.
        QTest::newRow("400 empty error text") << 400 << QByteArray("{\"error\":\"\"}") << "rejected:";
        QTest::newRow("401") << 401 << QByteArray("{\"message\":\"no\"}") << "rejected:Your date of birth could not be confirmed.";
        // The status is decisive here: the under_age code counts as a refusal with 403, but not
        // with 503.
        QTest::newRow("503 whatever the body") << 503 << QByteArray("{\"code\":\"under_age\"}")
                                               << "unavailable:Tovrin is not responding right now. Try again in a moment.";
        QTest::newRow("unreachable") << 0 << QByteArray()
                                     << "unavailable:Could not reach Tovrin. Check your internet connection and try again.";
    }
    void confirm()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        answer = status == 0 ? ScriptedAnswer::offline() : ScriptedAnswer{status, body, false, 0};
        AccountAgeClient client(QUrl("https://api.example.com"), &transport);
        const QDateTime born(QDate(2001, 3, 5), QTime(12, 0), utc);
        // Confirmed and refused are return values, the other results arrive as exceptions, so the
        // two groups need different ways to run the task.
        if (expected == "confirmed" || expected == "refused") {
            const auto outcome = runTask(client.confirm(born, "tok", utc));
            QCOMPARE(outcome, expected == "confirmed" ? AccountAgeClient::Outcome::confirmed : AccountAgeClient::Outcome::refused);
        } else {
            const auto error = failureOf(client.confirm(born, "tok", utc));
            QVERIFY(error);
            const QString kind = expected.section(':', 0, 0);
            QCOMPARE(error->kind(), kind == "rejected" ? AuthError::Case::rejected : AuthError::Case::unavailable);
            // Takes everything after the first colon, so further colons in a message would
            // survive, and "rejected:" gives an empty text.
            QCOMPARE(error->userMessage(), expected.section(':', 1));
        }
        const HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://api.example.com/api/account/age");
        QCOMPARE(sent.method, "POST");
        QCOMPARE(sent.header("Content-Type"), "application/json");
        QCOMPARE(sent.timeoutMs, 30'000);
        // Compares the whole object, so an additional field would fail. The outer parentheses keep
        // the macro from splitting its arguments at the comma inside the braces.
        QCOMPARE(QJsonDocument::fromJson(sent.body).object(), (QJsonObject{{"birthDate", "2001-03-05"}}));
    }

    void acceptTerms()
    {
        AccountAgeClient client(QUrl("https://api.example.com"), &transport);
        // Either status is a success and the body, which is not JSON, does not matter. A failure
        // would be rethrown by runTask and end the test.
        for (int status : {200, 204}) {
            answer = ScriptedAnswer{status, "ignored", false, 0};
            runTask(client.acceptTerms("tok"));
        }
        const HTTPRequest sent = transport.requests.last();
        QCOMPARE(sent.url.toString(), "https://api.example.com/api/account/terms");
        QCOMPARE(sent.body, "{}");
        QCOMPARE(sent.header("Authorization"), "Bearer tok");
        // The server's own error text "x" is not shown: both statuses give the same sentence,
        // unlike the unreachable case below.
        for (int status : {400, 500}) {
            answer = ScriptedAnswer{status, "{\"error\":\"x\"}", false, 0};
            QCOMPARE(failureOf(client.acceptTerms("tok")),
                     AuthError::unavailable("Tovrin could not record your acceptance. Try again in a moment."));
        }
        answer = ScriptedAnswer::offline();
        QCOMPARE(failureOf(client.acceptTerms("tok")), AuthError::unavailable(AuthError::unreachableText()));
    }
};

QTEST_GUILESS_MAIN(TestAuthClientAge)
#include "tst_authclient_age.moc"
