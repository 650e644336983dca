/*
 * Checks how account values are read from JSON, filled with defaults, written back and turned into
 * display text. It works on plain values, with no store, server or window. Functions ending in
 * _data supply rows to the test of the same name, which fetches the columns by name; the other
 * tests carry their cases inline. No state passes from one test to the next, so they can run alone
 * or in any order.
 */
#include "account/AccountRecords.h"

#include <QJsonDocument>
#include <QTest>

class TestAccountRecords : public QObject
{
    Q_OBJECT

private slots:
    // The display name wins unless it is blank, then a name is made from the e-mail address, and
    // with neither a fixed text is used.
    void resolvedName_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expected");
        // Three spaces count as no name. The part before the @ is split at the dot and each piece
        // capitalised: "first.second" gives "First Second".
        QTest::newRow("blank name, dotted mail") << "   " << "first.second@example.com" << "First Second";
        QTest::newRow("dashes and underscores") << "" << "ab_cd-ef@example.com" << "Ab Cd Ef";
        // Spaces matter only for deciding whether the name is blank; a name that is used is not
        // trimmed.
        QTest::newRow("name kept with its spaces") << "  Ann " << "x@example.com" << "  Ann ";
        // Nothing stands before the @, so the name comes from what follows it: "example.com" gives
        // "Example Com".
        QTest::newRow("mail starting with @") << "" << "@example.com" << "Example Com";
        QTest::newRow("nothing") << "" << "" << "Personal account";
    }
    void resolvedName()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, email);
        QFETCH(QString, expected);
        NativeAccountProfile profile;
        profile.displayName = displayName;
        profile.email = email;
        QCOMPARE(profile.resolvedName(), expected);
    }

    // The second argument is the fallback for a value that is absent. A value that is present and
    // readable beats it, as "no" does against true.
    void readers()
    {
        using namespace AccountJSON;
        QVERIFY(boolean(QJsonValue(QStringLiteral("YES")), false));
        QVERIFY(!boolean(QJsonValue(QStringLiteral("no")), true));
        // A number other than zero reads as true.
        QVERIFY(boolean(QJsonValue(2), false));
        QVERIFY(boolean(QJsonValue(QJsonValue::Undefined), true));
        QVERIFY(!boolean(QJsonValue(QJsonValue::Null), false));
        QCOMPARE(string(QJsonValue(42)), QStringLiteral("42"));
        // A boolean read as text gives "1", not "true".
        QCOMPARE(string(QJsonValue(true)), QStringLiteral("1"));
        QCOMPARE(string(QJsonValue(QJsonValue::Undefined), QStringLiteral("fb")), QStringLiteral("fb"));
        // A null is present: not the fallback, and never a made-up word.
        QCOMPARE(string(QJsonValue(QJsonValue::Null), QStringLiteral("fb")), QString());
        // Only an array carried as JSON text is counted. A real array gives 0, as do the text of
        // an object and text that does not parse.
        QCOMPARE(jsonArrayCount(QJsonValue(QStringLiteral("[1,2,3]"))), 3);
        QCOMPARE(jsonArrayCount(QJsonValue(QJsonArray{1, 2, 3})), 0);
        QCOMPARE(jsonArrayCount(QJsonValue(QStringLiteral("{}"))), 0);
        QCOMPARE(jsonArrayCount(QJsonValue(QStringLiteral("nope"))), 0);
    }

    void storedForms()
    {
        // An empty object is valid and yields the defaults, which already hold an entry for both
        // calendar providers.
        const auto defaults = NativeAccountPreferences::fromJson(QJsonObject());
        QVERIFY(defaults);
        QCOMPARE(*defaults, NativeAccountPreferences());
        QCOMPARE(defaults->calendarConnections.keys(), (QStringList{"google", "outlook"}));
        // Stored preferences are read strictly: one number in place of a boolean refuses the whole
        // object, whereas AccountJSON::boolean() would accept a number.
        QVERIFY(!NativeAccountPreferences::fromJson(QJsonObject{{"meetingAi", 0}}));

        // The fields are moved off their defaults on purpose. A field that toJson() dropped would
        // otherwise come back as its default and still compare equal.
        NativeAccountPreferences changed;
        changed.mobileSync = false;
        changed.contentLanguage = QStringLiteral("de");
        changed.calendarConnections[QStringLiteral("google")].connected = true;
        QCOMPARE(NativeAccountPreferences::fromJson(changed.toJson()), std::optional(changed));

        // A profile is not completed from defaults as the preferences are: this partial one with
        // an empty name gives no value at all.
        QVERIFY(!NativeAccountProfile::fromJson(QJsonObject{{"id", "a"}, {"email", "b"}, {"displayName", ""}}));
        NativeAccountProfile p{QStringLiteral("a"), QStringLiteral("b@c"), QStringLiteral("B"), QStringLiteral("Work")};
        QCOMPARE(NativeAccountProfile::fromJson(p.toJson()), std::optional(p));
    }

    // Outer white space and case are forgiven, but a region is not cut off: "en-US" gives an empty
    // string, not "en". An unknown code gets the label for keeping the recording's language.
    void contentLanguage()
    {
        QCOMPARE(NativeContentLanguage::normalized(QStringLiteral(" DE\n")), QStringLiteral("de"));
        QCOMPARE(NativeContentLanguage::normalized(QStringLiteral("en-US")), QString());
        QCOMPARE(NativeContentLanguage::label(QStringLiteral("fr")), QStringLiteral("Français"));
        QCOMPARE(NativeContentLanguage::label(QStringLiteral("xx")), QStringLiteral("Same as the recording"));
        // Adding or removing a language means changing this count.
        QCOMPARE(NativeContentLanguage::all().size(), 14);
    }

    // The summary names the kinds present in a fixed order with "and" before the last, and counts
    // topics with a singular for one.
    void tutorMemory_data()
    {
        QTest::addColumn<QJsonObject>("values");
        QTest::addColumn<QString>("summary");
        QTest::newRow("hints only") << QJsonObject{{"hintsOnly", true}} << "Hints only";
        QTest::newRow("all kinds") << QJsonObject{{"name", "A"}, {"level", "B"}, {"hintsOnly", true}, {"struggled", QJsonArray{"x"}}}
                                   << "Name, level, hints only and 1 topic";
        QTest::newRow("three topics") << QJsonObject{{"name", "A"}, {"level", "B"}, {"struggled", QJsonArray{"x", "y", "z"}}}
                                      << "Name, level and 3 topics";
        // Only a real boolean turns hints on here, unlike the lenient AccountJSON::boolean().
        QTest::newRow("text true is not hints") << QJsonObject{{"hintsOnly", "true"}} << "Nothing yet";
        // The empty topic is dropped, while the number 5 counts as a topic, so three entries give
        // 2.
        QTest::newRow("blank topics dropped") << QJsonObject{{"struggled", QJsonArray{" a ", "", 5}}} << "2 topics";
    }
    void tutorMemory()
    {
        QFETCH(QJsonObject, values);
        QFETCH(QString, summary);
        const NativeTutorMemory memory{std::optional(values)};
        QCOMPARE(memory.summary(), summary);
        // isEmpty() has to agree with the summary in every row.
        QCOMPARE(memory.isEmpty(), summary == QLatin1String("Nothing yet"));
    }

    void calendarConnections()
    {
        // Readers: the second e-mail key, trimmed and lower-cased; lenient switches.
        const auto google = NativeCalendarConnection::fromDictionary(
            QStringLiteral("google"),
            QJsonObject{{"accountEmail", ""}, {"email", "  Ann@Example.COM "}, {"syncMeetings", "no"}, {"connected", "yes"}});
        QCOMPARE(google.accountEmail, QStringLiteral("ann@example.com"));
        QVERIFY(!google.syncMeetings);
        // A switch missing from the input stays on.
        QVERIFY(google.syncDeadlines);
        QVERIFY(google.connected);
        // A provider whose value is not an object is read as a fresh connection, not as an error.
        QCOMPARE(NativeCalendarConnection::fromDictionary(QJsonObject{{"google", "connected"}}).value("google"),
                 NativeCalendarConnection::fresh("google"));

        NativeCalendarConnection at;
        at.lastSyncedAt = QStringLiteral("2024-05-01T09:30:00.250Z");
        // The time is in seconds since 1970 in UTC and keeps the fraction: .250 becomes .25.
        QCOMPARE(NativeCalendarConnection::eventTime(at), 1714555800.25);
        at.lastSyncedAt.clear();
        at.connectedAt = QStringLiteral("2024-05-01T11:30:00+02:00");
        // With no sync time, the connection time is used. 11:30 at +02:00 is 09:30 UTC, the same
        // instant as above without the fraction.
        QCOMPARE(NativeCalendarConnection::eventTime(at), 1714555800.0);
        at.connectedAt = QStringLiteral("yesterday");
        // Text that is no valid time counts as 0, the same as having no time.
        QCOMPARE(NativeCalendarConnection::eventTime(at), 0.0);
        at.connectedAt = QStringLiteral("2024-05-01 09:30:00Z"); // not RFC 3339
        QCOMPARE(NativeCalendarConnection::eventTime(at), 0.0);

        // Merge: a later base wins whole; ties go to the override.
        const QJsonObject laterBase{{"google", QJsonObject{{"connected", true}, {"lastSyncedAt", "2024-06-01T00:00:00Z"},
                                                           {"accountEmail", "base@x"}, {"syncMeetings", false}}}};
        const QJsonObject earlier{{"google", QJsonObject{{"connected", false}, {"disconnectedAt", "2024-05-01T00:00:00Z"}}}};
        // The base is from June and the override from May, so the base supplies each field,
        // including its syncMeetings, with nothing mixed in from the override.
        auto merged = NativeCalendarConnection::merged(laterBase, earlier);
        QCOMPARE(merged.value("google").accountEmail, QStringLiteral("base@x"));
        QVERIFY(!merged.value("google").syncMeetings);
        // The base has no time and there is no override, so both sides stand at 0. The tie goes to
        // the override, which is a fresh connection, and the base's "connected" is lost.
        merged = NativeCalendarConnection::merged(QJsonObject{{"google", QJsonObject{{"connected", true}}}}, std::nullopt);
        QCOMPARE(merged.value("google"), NativeCalendarConnection::fresh("google"));
        // An empty map still writes an entry for Outlook, with all 9 keys.
        QCOMPARE(NativeCalendarConnection::dictionary(NativeCalendarConnection::Map()).value("outlook").toObject().size(), 9);
    }
};

QTEST_GUILESS_MAIN(TestAccountRecords)
#include "tst_accountrecords.moc"
