// The lenient readers, the title rule and the date reader.
#include "backend/models/NativeLenientReaders.h"
#include "backend/models/NativeSessionRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QtConcurrent>

namespace {
// A JSON value from its text; "absent" stands for a missing key.
QJsonValue js(const QString &text)
{
    // Checked before parsing because the word is not JSON. Undefined and null are different
    // QJsonValue types, so the tables can try both.
    if (text == QLatin1String("absent"))
        return QJsonValue(QJsonValue::Undefined);
    // A bare value such as 42 is wrapped as [42], since a JSON document here needs an array or
    // object at the top; the value is then taken out again.
    const QJsonDocument doc = QJsonDocument::fromJson(("[" + text + "]").toUtf8());
    // Stops on a mistyped table row. Without it such a row would come out as Undefined and pass
    // for the "absent" case.
    Q_ASSERT(doc.isArray());
    return doc.array().at(0);
}
} // namespace

// Most tests here are a table and a short body: the _data slot lists JSON text with the expected
// result, and the body turns the text into a value with js() and calls one reader.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void string_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        // The doubled backslash reaches the JSON parser as \n, so the reader sees a real newline
        // at the end and trims it with the blanks.
        QTest::newRow("trimmed text") << "\"  Weekly sync \\n\"" << "Weekly sync";
        QTest::newRow("absent") << "absent" << "";
        QTest::newRow("null is empty") << "null" << "";
        QTest::newRow("integer") << "42" << "42";
        // A whole number loses its ".0", so 42 and 42.0 give the same text.
        QTest::newRow("integral double") << "42.0" << "42";
        QTest::newRow("fraction") << "2.5" << "2.5";
        QTest::newRow("negative") << "-7" << "-7";
        // This is 2^53 + 1, which a double cannot hold. Going through a double would end in 992,
        // so the integer has to be read as an integer.
        QTest::newRow("big integer exact") << "9007199254740993" << "9007199254740993";
        QTest::newRow("boolean") << "true" << "true";
        // An object is not dropped but written back as compact JSON.
        QTest::newRow("object is described") << "{\"a\":1}" << "{\"a\":1}";
    }
    void string()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(nativeString(js(json)), expected);
    }

    void integer_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("padded text") << "\"  17 \"" << qint64(17);
        QTest::newRow("plus sign") << "\"+5\"" << qint64(5);
        QTest::newRow("minus zero") << "\"-0\"" << qint64(0);
        // Text must be a whole number as it stands, so "12.5" gives 0, while the JSON number 12.9
        // below is cut to 12.
        QTest::newRow("fraction text") << "\"12.5\"" << qint64(0);
        QTest::newRow("number truncates") << "12.9" << qint64(12);
        QTest::newRow("negative truncates toward zero") << "-2.9" << qint64(-2);
        QTest::newRow("word") << "\"abc\"" << qint64(0);
        // Text beyond the 64-bit range gives 0 and is not clamped to the largest value.
        QTest::newRow("overflow") << "\"99999999999999999999\"" << qint64(0);
        QTest::newRow("largest") << "\"9223372036854775807\"" << qint64(9223372036854775807LL);
        // The smallest value has no plain literal in C++: the minus would apply to
        // 9223372036854775808, which does not fit a qint64.
        QTest::newRow("smallest") << "\"-9223372036854775808\"" << qint64(std::numeric_limits<qint64>::min());
        // Separators are not skipped: the result is 0, neither 1 nor 1000.
        QTest::newRow("thousands separator") << "\"1,000\"" << qint64(0);
        QTest::newRow("unit") << "\"12 ms\"" << qint64(0);
        QTest::newRow("sign alone") << "\"-\"" << qint64(0);
        QTest::newRow("true") << "true" << qint64(1);
        // Converting a double outside the integer's range is undefined in C++, so the range has to
        // be checked before the cast; the answer is 0.
        QTest::newRow("huge double") << "1e300" << qint64(0);
        QTest::newRow("absent") << "absent" << qint64(0);
    }
    void integer()
    {
        QFETCH(QString, json);
        QFETCH(qint64, expected);
        QCOMPARE(nativeInt(js(json)), expected);
    }

    void floating_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("expected");
        QTest::newRow("text") << "\"3.25\"" << 3.25;
        QTest::newRow("exponent") << "\"1e3\"" << 1000.0;
        // The whole text has to be a number; the leading 3.25 is not used on its own.
        QTest::newRow("trailing unit") << "\"3.25s\"" << 0.0;
        QTest::newRow("integer") << "7" << 7.0;
        QTest::newRow("absent") << "absent" << 0.0;
        QTest::newRow("false") << "false" << 0.0;
        // A hexadecimal prefix is accepted in text, which JSON numbers themselves do not allow.
        QTest::newRow("hexadecimal") << "\"0x10\"" << 16.0;
        QTest::newRow("comma is no decimal point") << "\"3,5\"" << 0.0;
    }
    void floating()
    {
        QFETCH(QString, json);
        QFETCH(double, expected);
        // QCOMPARE compares doubles with a small relative tolerance, but an expected 0.0 is
        // matched by zero alone.
        QCOMPARE(nativeDouble(js(json)), expected);
    }

    void boolean_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        // The word is matched without regard to case and, as the next row shows, after trimming.
        QTest::newRow("YES") << "\"YES\"" << true;
        QTest::newRow("padded Yes") << "\" Yes \"" << true;
        // The accepted words are a short list: "y" and "on" are false although "yes" is true.
        QTest::newRow("y") << "\"y\"" << false;
        QTest::newRow("on") << "\"on\"" << false;
        QTest::newRow("text 1") << "\"1\"" << true;
        QTest::newRow("two") << "2" << true;
        // Any number other than zero is true. Cutting 0.5 to an integer first would make it false.
        QTest::newRow("half") << "0.5" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("absent") << "absent" << false;
        QTest::newRow("true") << "true" << true;
    }
    void boolean()
    {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(nativeBool(js(json)), expected);
    }

    void stringArray_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected");
        // A lone text is taken as a list of one instead of being refused.
        QTest::newRow("single text") << "\"Only one\"" << QStringList{"Only one"};
        QTest::newRow("blanks dropped") << "[\" a \", \"\", \"b\"]" << QStringList{"a", "b"};
        // An object gives its first usable text: the second one has a blank title, so its detail
        // is taken. The number 5 becomes "5".
        QTest::newRow("objects and numbers")
            << "[{\"summary\":\"x\"}, {\"title\":\"  \", \"detail\":\"y\"}, 5]" << QStringList{"x", "y", "5"};
        QTest::newRow("absent") << "absent" << QStringList{};
        QTest::newRow("null elements dropped") << "[null, \"z\"]" << QStringList{"z"};
    }
    void stringArray()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QCOMPARE(nativeStringArray(js(json)), expected);
    }

    void genericTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("generic");
        // Outer blanks are trimmed and the run of blanks before the number is accepted.
        QTest::newRow("numbered, padded") << "  Recording   7 " << true;
        QTest::newRow("new numbered") << "New Recording 12" << true;
        // After "Recording", a month abbreviation makes the title generic even when other words
        // follow.
        QTest::newRow("month abbreviation") << "Recording Mar review" << true;
        // "Mar" must end at a word boundary; in "March" a letter follows, so the title counts as
        // real.
        QTest::newRow("month word needs boundary") << "Recording March review" << false;
        QTest::newRow("mobile sept") << "Mobile recording Sept 2" << true;
        QTest::newRow("uploaded audio") << "Uploaded audio" << true;
        QTest::newRow("untitled session") << "Untitled Session" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("real title") << "Design review" << false;
        QTest::newRow("recording notes") << "Recording notes" << false;
        QTest::newRow("number then newline") << "Recording 7\n" << true;
        // A number makes the title generic just when nothing follows it.
        QTest::newRow("number then more") << "Recording 7 retro" << false;
    }
    void genericTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, generic);
        QCOMPARE(nativeGenericSessionTitle(title), generic);
    }

    void date_data()
    {
        QTest::addColumn<QString>("text");
        // The sentinel cannot be mistaken for a result, as the instants in this table are all
        // later than 1970.
        QTest::addColumn<qint64>("expectedMs"); // -1: absent
        const qint64 base = QDateTime(QDate(2025, 3, 4), QTime(9, 15, 30), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("fraction") << "2025-03-04T09:15:30.250Z" << base + 250;
        QTest::newRow("plain") << "2025-03-04T09:15:30Z" << base;
        // 10:15:30 at one hour ahead of UTC is 09:15:30 UTC, the same instant as the base.
        QTest::newRow("offset") << "2025-03-04T10:15:30+01:00" << base;
        QTest::newRow("negative offset") << "2025-03-04T04:15:30-05:00" << base;
        // More than three digits are accepted; .123456 gives 123 milliseconds.
        QTest::newRow("long fraction") << "2025-03-04T09:15:30.123456Z" << base + 123;
        QTest::newRow("date alone") << "2025-03-04" << qint64(-1);
        QTest::newRow("blank for T") << "2025-03-04 09:15:30" << qint64(-1);
        // Without a zone the text names no instant, so it is refused instead of being taken as
        // local time or UTC.
        QTest::newRow("no zone") << "2025-03-04T09:15:30" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        QTest::newRow("no seconds") << "2025-03-04T09:15Z" << qint64(-1);
        // The shape is right but February has no 30th day; the date is refused, not moved into
        // March.
        QTest::newRow("impossible day") << "2025-02-30T09:15:30Z" << qint64(-1);
        // Unlike the lenient readers above, the date reader does not trim.
        QTest::newRow("padded") << " 2025-03-04T09:15:30Z" << qint64(-1);
        QTest::newRow("empty fraction") << "2025-03-04T09:15:30.Z" << qint64(-1);
        QTest::newRow("compact offset") << "2025-03-04T10:15:30+0100" << qint64(-1);
    }
    void date()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expectedMs);
        const auto d = NativeSessionRecord::date(text);
        if (expectedMs < 0) {
            QVERIFY(!d);
        } else {
            // QVERIFY leaves the test on failure, so the next line does not read an empty
            // optional.
            QVERIFY(d);
            QCOMPARE(d->toMSecsSinceEpoch(), expectedMs);
        }
    }

    void dateIsParsedOnceThenCached()
    {
        // No other test in this class uses this text, so the first call cannot find it in the
        // cache already.
        const QString text = QStringLiteral("2031-07-08T01:02:03.5Z");
        // The counter runs on across tests, so the differences from this value are what is
        // checked.
        const quint64 before = NativeSessionRecord::dateParseCount();
        const auto first = NativeSessionRecord::date(text);
        const auto second = NativeSessionRecord::date(text);
        QVERIFY(first && second);
        QCOMPARE(*first, *second);
        QCOMPARE(NativeSessionRecord::dateParseCount(), before + 1);
        // A text that does not parse is not cached.
        NativeSessionRecord::date(QStringLiteral("2031-07-08"));
        NativeSessionRecord::date(QStringLiteral("2031-07-08"));
        // One parse for the good text and one for each of the two failed calls: 1 + 2 = 3.
        QCOMPARE(NativeSessionRecord::dateParseCount(), before + 3);
    }

    void dateReaderIsSafeAcrossThreads()
    {
        QStringList texts;
        // Makes 4000 texts with just 88 different values (60 seconds and 28 days), so threads meet
        // both on first parses and on cached values.
        for (int i = 0; i < 2000; ++i)
            texts << QStringLiteral("2032-01-01T00:00:%1Z").arg(i % 60, 2, 10, QLatin1Char('0'))
                  << QStringLiteral("2032-02-%1T10:00:00.5Z").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        // blockingMapped keeps the input order, which the comparison by index below needs. A
        // refused text would appear as -1.
        const QList<qint64> parsed = QtConcurrent::blockingMapped(texts, [](const QString &t) {
            return NativeSessionRecord::dateMs(t).value_or(-1);
        });
        // The expected values come from the parser itself, not from a second dateMs call, so a
        // wrong cached value would not be compared with itself.
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(parsed.at(i), nativeParseInternetDate(texts.at(i)).toMSecsSinceEpoch());
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
