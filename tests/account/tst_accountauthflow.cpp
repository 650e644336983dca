/*
 * Drives the auth flow model, the birth date and password helpers and the age gate view model
 * directly, and compares the resulting step, message and flags. Table tests pair a _data()
 * function with the slot of the same name, which runs once per row. Tests of the flow each build a
 * fresh Flow, so model, store and manual clock start anew, and its browser opener only counts its
 * calls. Results that arrive asynchronously are polled with the QTRY macros before the checks that
 * rely on them.
 */
#include "AccountTestFixture.h"
#include "account/AccountGates.h"
#include "account/AccountAgeGateViewModel.h"
#include "account/AccountAuthFlowModel.h"
#include "account/AccountBirthDate.h"
#include "backend/auth/NativeAgeGate.h"

#include <QSignalSpy>
#include <QTest>

// The signed-out flow's rules without a window: the typed birth date, the password hints,
// the step moves and their status line, the refusal block of the provider buttons, Cancel, the
// sign-up form's own check, and the age gate's Continue.
class TestAccountAuthFlow : public QObject
{
    Q_OBJECT

    using Step = AccountAuthFlowModel::AccountAuthStep;

    // A store whose browser "opens" and then waits; openCount counts the pages opened.
    struct Flow
    {
        // The order of the members matters: the counter exists before the fixture whose callback
        // raises it, store refers to the fixture's store, and model is built on that. The callback
        // captures this, so a Flow has to stay where it was made.
        int openCount = 0;
        AccountFixture fixture{QUrl(QStringLiteral("http://127.0.0.1:9")), QUrl(QStringLiteral("http://127.0.0.1:9")),
                               QStringLiteral("anon"), true, [this](const QUrl &) { ++openCount; return true; }};
        AccountStore &store = *fixture.store;
        AccountAuthFlowModel model{store};
    };

private slots:
    // What the field shows after each change the user makes.
    void birthDateRewrite_data()
    {
        // The digits are regrouped as two, two and up to four, and a slash appears only once a
        // digit follows it. Other characters are dropped, and so are digits after the eighth.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one digit") << "1" << "1";
        QTest::newRow("two digits, no slash yet") << "12" << "12";
        QTest::newRow("third digit") << "123" << "12/3";
        QTest::newRow("fifth digit") << "12/312" << "12/31/2";
        QTest::newRow("eight digits") << "12/31/2000" << "12/31/2000";
        QTest::newRow("ninth digit dropped") << "12/31/20001" << "12/31/2000";
        // "12/" is what remains when the 3 of "12/3" is deleted. The slash goes as well, so the
        // next backspace takes a digit instead of a slash that would come straight back.
        QTest::newRow("slash left by a deletion") << "12/" << "12";
        // Deleting the 2 of 12/31/2000's month leaves the digits 1312000, which regroup as 13, 12
        // and 000.
        QTest::newRow("deleting in the middle") << "1/31/2000" << "13/12/000";
        QTest::newRow("letters and spaces vanish") << "1a2 b3" << "12/3";
        // Digits keep their order: 20001231 becomes 20, 00 and 1231, with no attempt to read the
        // text as year first.
        QTest::newRow("pasted ISO date") << "2000-12-31" << "20/00/1231";
        QTest::newRow("pasted with dots") << "12.31.2000" << "12/31/2000";
        QTest::newRow("all removed") << "" << "";
    }
    void birthDateRewrite()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(AccountBirthDate::rewrite(typed), shown);
        // A shown text needs no further rewrite.
        QCOMPARE(AccountBirthDate::rewrite(shown), shown);
    }

    void birthDateTypedKeyByKey()
    {
        // Each key is added to the text the last rewrite gave, slashes included: "12" and "3" give
        // "12/3", then "12/31" and "2" give "12/31/2". Just the eighth digit completes a date.
        QStringList shown;
        QString text;
        QList<bool> chosen;
        const QDateTime now(QDate(2026, 6, 15), QTime(15, 0), QTimeZone::utc());
        for (const QChar key : QStringLiteral("12312000")) {
            text = AccountBirthDate::rewrite(text + key);
            shown << text;
            // settle() works on bare digits, so digits() takes the slashes out first.
            chosen << AccountBirthDate::settle(AccountBirthDate::digits(text), now, QTimeZone::utc()).chosen;
        }
        QCOMPARE(shown, QStringList({"1", "12", "12/3", "12/31", "12/31/2", "12/31/20", "12/31/200", "12/31/2000"}));
        QCOMPARE(chosen, QList<bool>({false, false, false, false, false, false, false, true}));
    }

    void settle_data()
    {
        // The digits are month, day and year. The moment is given in UTC and the offset turns it
        // into the user's local time, which decides whether today's date is accepted.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("offsetSeconds"); // the user's time zone
        QTest::addColumn<QDate>("date");        // invalid: not chosen
        const QDateTime june(QDate(2026, 6, 15), QTime(15, 0), QTimeZone::utc());
        QTest::newRow("plain") << "12312000" << june << 0 << QDate(2000, 12, 31);
        QTest::newRow("incomplete") << "1231200" << june << 0 << QDate();
        QTest::newRow("leap day of a leap year") << "02292000" << june << 0 << QDate(2000, 2, 29);
        QTest::newRow("leap day of a common year") << "02292001" << june << 0 << QDate();
        // 1900 divides by 100 but not by 400, so it had no February 29, while 2000 did. The year
        // also lies before the oldest accepted one, so this row has two grounds for refusal.
        QTest::newRow("leap day of 1900") << "02291900" << june << 0 << QDate();
        QTest::newRow("February 30") << "02302000" << june << 0 << QDate();
        QTest::newRow("April 31") << "04312000" << june << 0 << QDate();
        QTest::newRow("month 13") << "13012000" << june << 0 << QDate();
        QTest::newRow("month 00") << "00102000" << june << 0 << QDate();
        QTest::newRow("day 00") << "01002000" << june << 0 << QDate();
        QTest::newRow("year 0000") << "01010000" << june << 0 << QDate();
        QTest::newRow("tomorrow") << "06162026" << june << 0 << QDate();
        // A date counts from its local noon: at 15:00 today is accepted, at 11:59:59 it is
        // refused, and at exactly 12:00 it is accepted.
        QTest::newRow("today after noon") << "06152026" << june << 0 << QDate(2026, 6, 15);
        QTest::newRow("today before noon")
            << "06152026" << QDateTime(QDate(2026, 6, 15), QTime(11, 59, 59), QTimeZone::utc()) << 0 << QDate();
        QTest::newRow("today at noon")
            << "06152026" << QDateTime(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc()) << 0 << QDate(2026, 6, 15);
        // 10:30 UTC is 12:30 two hours east: already noon there, not yet here.
        QTest::newRow("noon in the user's zone")
            << "06152026" << QDateTime(QDate(2026, 6, 15), QTime(10, 30), QTimeZone::utc()) << 7200 << QDate(2026, 6, 15);
        // 13:30 UTC is 11:30 two hours west, so noon is still to come there although it has passed
        // in UTC.
        QTest::newRow("before noon in the user's zone")
            << "06152026" << QDateTime(QDate(2026, 6, 15), QTime(13, 30), QTimeZone::utc()) << -7200 << QDate();
        // With the clock in 2026, the first accepted day is January 1 of the year 120 years back:
        // 2026 - 120 = 1906.
        QTest::newRow("oldest year") << "01011906" << june << 0 << QDate(1906, 1, 1);
        QTest::newRow("before the oldest year") << "12311905" << june << 0 << QDate();
        // These numerals spell 12312000 and are digits in Unicode's sense, but just 0 to 9 count
        // here.
        QTest::newRow("other script's numerals") << QString::fromUtf8("١٢٣١٢٠٠٠") << june << 0 << QDate();
    }
    void settle()
    {
        QFETCH(QString, digits);
        QFETCH(QDateTime, now);
        QFETCH(int, offsetSeconds);
        QFETCH(QDate, date);
        // The date is compared for refused input too: it then has to be an invalid QDate, equal to
        // the row's QDate().
        const auto settled = AccountBirthDate::settle(digits, now, QTimeZone(offsetSeconds));
        QCOMPARE(settled.chosen, date.isValid());
        QCOMPARE(settled.date, date);
    }

    void passwordsDiffer_data()
    {
        // checked means the form has been submitted. Before that, a confirmation shorter than the
        // password passes as still being typed, and a difference is reported once it is at least
        // as long; after a submission any difference is reported.
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("differ");
        QTest::newRow("equal") << "secret12" << "secret12" << false << false;
        QTest::newRow("equal after a submission") << "secret12" << "secret12" << true << false;
        QTest::newRow("both empty after a submission") << "" << "" << true << false;
        QTest::newRow("differ after a submission") << "s" << "secret12" << true << true;
        QTest::newRow("empty before a submission") << "" << "secret12" << false << false;
        QTest::newRow("shorter while typing") << "secret1" << "secret12" << false << false;
        QTest::newRow("as long and different") << "secret13" << "secret12" << false << true;
        QTest::newRow("longer") << "secret123" << "secret12" << false << true;
        // One user-perceived character each, though "é" here is two code units.
        QTest::newRow("counted in characters") << "x" << QString::fromUtf8("e\xCC\x81") << false << true;
        // The password is four UTF-16 code units but one visible character, so the two characters
        // of "ab" are already longer. Counted in code units, 2 against 4, the confirmation would
        // pass as unfinished and the result would be false.
        QTest::newRow("emoji password") << "ab" << QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD") << false << true;
    }
    void passwordsDiffer()
    {
        QFETCH(QString, confirm);
        QFETCH(QString, password);
        QFETCH(bool, checked);
        QFETCH(bool, differ);
        QCOMPARE(AccountAuthFlowModel::passwordsDiffer(confirm, password, checked), differ);
    }

    // Each step's moves: where go and Back lead, and whether the status line survives.
    void goAndBack_data()
    {
        // Moves forward from welcome keep the status line, so a failure reported there can still
        // be read on the form. Moves from the other steps, back to welcome included, clear it.
        QTest::addColumn<QStringList>("path");   // steps reached with go() from welcome first
        QTest::addColumn<QString>("action");     // "back" or a step name for go()
        QTest::addColumn<QString>("step");       // the step afterwards
        QTest::addColumn<bool>("messageKept");
        QTest::addColumn<bool>("closes");
        // Back on welcome emits closeRequested and leaves the step as it is. The message, focus
        // and checked state are not compared for a row that closes, so messageKept has no effect
        // here.
        QTest::newRow("welcome: Back closes") << QStringList() << "back" << "welcome" << true << true;
        QTest::newRow("welcome to sign-in keeps the message") << QStringList() << "signIn" << "signIn" << true << false;
        QTest::newRow("welcome to sign-up keeps the message") << QStringList() << "create" << "create" << true << false;
        QTest::newRow("sign-in: Back to welcome") << QStringList{"signIn"} << "back" << "welcome" << false << false;
        QTest::newRow("sign-up: Back to welcome") << QStringList{"create"} << "back" << "welcome" << false << false;
        QTest::newRow("reset: Back to sign-in") << QStringList{"signIn", "forgot"} << "back" << "signIn" << false << false;
        QTest::newRow("sign-in to reset") << QStringList{"signIn"} << "forgot" << "forgot" << false << false;
        QTest::newRow("sign-in to sign-up") << QStringList{"signIn"} << "create" << "create" << false << false;
        QTest::newRow("sign-up to sign-in") << QStringList{"create"} << "signIn" << "signIn" << false << false;
    }
    void goAndBack()
    {
        QFETCH(QStringList, path);
        QFETCH(QString, action);
        QFETCH(QString, step);
        QFETCH(bool, messageKept);
        QFETCH(bool, closes);
        Flow flow;
        for (const QString &s : path)
            flow.model.goTo(s);
        // Sets what a move has to reset, the focused field and the checked mark, so that the
        // checks below cannot pass on untouched defaults.
        flow.model.setFocusField(AccountAuthField::Email);
        flow.store.showError(QStringLiteral("Google sign-in canceled."));
        flow.store.setEmail(QStringLiteral("ann@example.com"));
        flow.store.setPassword(QStringLiteral("short"));
        flow.model.submit(true); // checks the password locally and clears the message
        QVERIFY(flow.model.passwordChecked());
        // submit() has cleared the first message, so it is shown again to give the move something
        // to keep or clear.
        flow.store.showError(QStringLiteral("Google sign-in canceled."));
        // Attached after the setup moves, so it counts only what the action itself emits.
        QSignalSpy closing(&flow.model, &AccountAuthFlowModel::closeRequested);

        if (action == QLatin1String("back"))
            flow.model.back();
        else
            flow.model.goTo(action);

        QCOMPARE(flow.model.stepName(), step);
        QCOMPARE(closing.size(), closes ? 1 : 0);
        if (!closes) {
            // The error flag goes with the text: a kept message is still an error, and a cleared
            // one leaves the flag false.
            QCOMPARE(flow.store.message(), messageKept ? QStringLiteral("Google sign-in canceled.") : QString());
            QCOMPARE(flow.store.messageIsError(), messageKept);
            QVERIFY(!flow.model.passwordChecked());
            QVERIFY(!flow.model.focusField());
        }
    }

    void statusLineAndSupportLink()
    {
        Flow flow;
        QVERIFY(!flow.model.showsContactSupport());
        // The link depends on the refusal itself, not on there being an error: the second message
        // below is an error as well, yet shows no link.
        flow.store.showError(NativeAgeGate::refusalMessage());
        QCOMPARE(flow.model.statusText(), NativeAgeGate::refusalMessage());
        QVERIFY(flow.model.statusIsError());
        QVERIFY(flow.model.showsContactSupport());
        // Another message (or the same words not coming from the refusal) hides the link.
        flow.store.showError(QStringLiteral("Enter your email and password."));
        QVERIFY(!flow.model.showsContactSupport());
        QVERIFY(flow.model.statusIsError());
    }

    // A refusal blocks the provider buttons until "tovrin.ageGate.blockedUntil" passes; a wait
    // shows Cancel and an empty status line, and Cancel ends it as a plain message.
    void providerSignInBlockAndCancel()
    {
        Flow flow;
        // The block is stored in seconds while Qt gives milliseconds, hence the division. The time
        // comes from the manual clock, the one the store was given, so the block can be set an
        // hour ahead or a second back without waiting.
        const double nowSeconds = flow.fixture.manualClock.now().toMSecsSinceEpoch() / 1000.0;
        flow.fixture.defaults->setValue(NativeAgeGate::blockedUntilKey, nowSeconds + 3600);
        for (const QString provider : {"apple", "google", "outlook"}) {
            // Without this, the refusal left by the previous provider would satisfy the checks for
            // the next one.
            flow.store.clearMessage();
            flow.model.startProviderSignIn(provider);
            QCOMPARE(flow.store.message(), NativeAgeGate::refusalMessage());
            QVERIFY(flow.store.messageIsError());
            QVERIFY(flow.model.showsContactSupport());
        }
        // The refusal came before the browser: none of the three attempts opened a page.
        QCOMPARE(flow.openCount, 0);
        QVERIFY(!flow.model.showsCancel());

        flow.fixture.defaults->setValue(NativeAgeGate::blockedUntilKey, nowSeconds - 1);
        flow.model.startProviderSignIn(QStringLiteral("outlook"));
        // The page is opened asynchronously, so the count is polled. The opener reports success
        // but no answer ever follows, which leaves the sign-in waiting until it is cancelled.
        QTRY_COMPARE(flow.openCount, 1);
        QVERIFY(flow.model.showsCancel());
        QCOMPARE(flow.model.waitingProvider(), QStringLiteral("outlook"));
        QCOMPARE(flow.model.statusText(), QString()); // the busy button says it

        flow.model.cancelProviderSignIn();
        // The wait also ends asynchronously; the message is read only after the store has left the
        // signing-in state.
        QTRY_VERIFY(!flow.store.isOAuthSigningIn());
        QVERIFY(!flow.model.showsCancel());
        QCOMPARE(flow.model.statusText(), QStringLiteral("Outlook sign-in canceled."));
        QVERIFY(!flow.model.statusIsError());
        // Nothing waits any more: Cancel changes nothing.
        flow.model.cancelProviderSignIn();
        QCOMPARE(flow.store.message(), QStringLiteral("Outlook sign-in canceled."));
    }

    // The sign-up form's own check: with an e-mail, a short password or a differing
    // confirmation sends nothing and leaves the hints to speak; without one the store answers.
    void signUpLocalCheck_data()
    {
        // A password needs eight characters: 1234567 is too short and 12345678 is not. The first
        // two rows each trip one rule only, so each hint is seen alone.
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("tooShort");
        QTest::addColumn<bool>("differ");
        QTest::addColumn<QString>("message");
        QTest::newRow("seven characters") << "ann@example.com" << "1234567" << "1234567" << true << false << "";
        QTest::newRow("different confirmation") << "ann@example.com" << "12345678" << "12345679" << false << true << "";
        // An e-mail of nothing but white space counts as missing, so the store's message appears
        // even though the password is too short as well.
        QTest::newRow("no e-mail: the store answers") << " \n" << "1234567" << "1234567" << true << false
                                                      << "Enter your email and password.";
        // Both passwords pass the form's check, so submit() goes on to the store, which stops at
        // the missing birth date.
        QTest::newRow("no birth date: the store answers") << "ann@example.com" << "12345678" << "12345678" << false
                                                          << false << "Enter your date of birth.";
    }
    void signUpLocalCheck()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, tooShort);
        QFETCH(bool, differ);
        QFETCH(QString, message);
        Flow flow;
        flow.model.goTo(QStringLiteral("create"));
        // An old message is in place first: an empty result then shows that submit() cleared it,
        // and a store message shows that it was replaced.
        flow.store.showError(QStringLiteral("An earlier failure."));
        flow.store.setEmail(email);
        flow.store.setPassword(password);
        flow.model.setConfirmPassword(confirm);
        flow.model.submit(true);
        QCOMPARE(flow.model.passwordTooShort(), tooShort);
        QCOMPARE(flow.model.passwordsDiffer(), differ);
        // Polled, since the store's answer may come after submit() has returned; the two hints
        // above are ready at once.
        QTRY_COMPARE(flow.store.message(), message);
        QCOMPARE(flow.store.messageIsError(), !message.isEmpty());
        // In none of the rows is an account being created, and the flow stays on the sign-up step.
        QVERIFY(!flow.store.isCreatingAccount());
        QCOMPARE(flow.model.stepName(), QStringLiteral("create"));
    }

    // Continue without a valid date asks for one and sends nothing; a date that turns invalid
    // again clears the choice but keeps the last valid date.
    void ageGateContinueNeedsADate()
    {
        Flow flow;
        // A fixed time keeps the result independent of the day the test runs.
        flow.fixture.manualClock.setNow(QDateTime(QDate(2026, 6, 15), QTime(15, 0), QTimeZone::utc()));
        flow.fixture.signIn(QStringLiteral("access"), QStringLiteral("refresh"));
        AccountAgeGateViewModel gate(flow.store);
        // Nothing has been typed yet. The message is there as soon as confirm() returns, and
        // isConfirmingAge() being false shows that no confirmation was begun.
        gate.confirm();
        QCOMPARE(flow.store.message(), QStringLiteral("Enter your date of birth."));
        QVERIFY(flow.store.messageIsError());
        QVERIFY(!flow.store.gates().isConfirmingAge());

        // The text is taken with its slashes and read month first, so 01/02/1990 is January 2.
        gate.settleBirthDate(QStringLiteral("01/02/1990"));
        QVERIFY(gate.birthDateChosen());
        QCOMPARE(gate.birthDate(), QDate(1990, 1, 2));
        // Seven digits are no complete date. As birthDate() still returns the old value, code that
        // uses it has to look at birthDateChosen() first.
        gate.settleBirthDate(QStringLiteral("01/02/199"));
        QVERIFY(!gate.birthDateChosen());
        QCOMPARE(gate.birthDate(), QDate(1990, 1, 2));
        // With the first message cleared, the same text below can only come from the second
        // confirm(), which shows that the kept date is not sent in place of a chosen one.
        flow.store.clearMessage();
        gate.confirm();
        QCOMPARE(flow.store.message(), QStringLiteral("Enter your date of birth."));
    }
};

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a source file rather than a header.
QTEST_MAIN(TestAccountAuthFlow)
#include "tst_accountauthflow.moc"
