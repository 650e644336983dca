/*
 * Reads loosely typed JSON values into plain C++ types, and offers text helpers for titles,
 * whitespace, characters, timestamps and ids. nativeString is the common base: the number, flag
 * and list readers turn values they do not handle directly into trimmed text and interpret that.
 * Unusable input gives 0, false, an empty text or list, or an invalid date instead of an error.
 * Number parsing does not depend on the process locale.
 */
#include "backend/models/NativeLenientReaders.h"

#include "platform/Clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>
#include <QUuid>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// A number that is a whole value inside the 64-bit range (Qt 6 keeps JSON integers exact).
bool wholeNumber(const QJsonValue &value, qint64 *out)
{
    // toInteger hands back its argument when the value is no exact 64-bit integer. Asking with two
    // different defaults tells a real 1, which gives 1 and 1, from 1.5, which gives 1 and 2.
    const qint64 a = value.toInteger(1);
    const qint64 b = value.toInteger(2);
    if (a == b) {
        *out = a;
        return true;
    }
    return false;
}

// Whole base-10 integer with an optional sign; no blanks, no overflow.
bool parseWholeInteger(QStringView text, qint64 *out)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return false;
    // Accumulate negatively so the most negative value fits.
    qint64 acc = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        const int digit = c - u'0';
        // Tests before multiplying, because signed overflow is undefined. Division rounds toward
        // zero, so the bound is exactly the smallest acc that still leaves room for this digit.
        if (acc < (std::numeric_limits<qint64>::min() + digit) / 10)
            return false;
        acc = acc * 10 - digit;
    }
    if (!negative) {
        // The digits 9223372036854775808 fit only with a minus sign; negating that value would
        // overflow.
        if (acc == std::numeric_limits<qint64>::min())
            return false;
        acc = -acc;
    }
    *out = acc;
    return true;
}

// Created once and kept for the life of the process. With it strtod_l expects a point as decimal
// separator, even where the user's locale has a comma.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

const QRegularExpression &whitespaceRun()
{
    thread_local const QRegularExpression re(QStringLiteral("\\s+"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

} // namespace

// Gives a text for each JSON type: 3.0 becomes "3", 2.5 becomes "2.5", null becomes empty, and
// arrays and objects become compact JSON. Only strings are trimmed.
QString nativeString(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString().trimmed();
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return {};
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        qint64 whole = 0;
        if (wholeNumber(value, &whole))
            return QString::number(whole);
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

qint64 nativeInt(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    if (value.isDouble()) {
        qint64 whole = 0;
        // Tried before the double path so that large integers keep all their digits; a double is
        // exact only up to 2^53.
        if (wholeNumber(value, &whole))
            return whole;
        const double d = std::trunc(value.toDouble());
        // Outside the range (or not finite): no usable integer.
        if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return 0;
        return qint64(d);
    }
    qint64 parsed = 0;
    // Text must be a whole integer once trimmed: " 42 " gives 42, but "4.2" gives 0, although the
    // JSON number 4.2 gives 4.
    if (parseWholeInteger(nativeString(value), &parsed))
        return parsed;
    return 0;
}

double nativeDouble(const QJsonValue &value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    const QString text = nativeString(value);
    if (text.isEmpty())
        return 0.0;
    const QByteArray bytes = text.toUtf8();
    if (bytes.contains('\0'))
        return 0.0;
    char *end = nullptr;
    const double d = strtod_l(bytes.constData(), &end, cLocale());
    // The number must use up the entire text, so "1.5x" gives 0.0. Forms that strtod knows, such
    // as 1e3 or inf, are accepted, so the result can be infinite.
    if (end == bytes.constData() || end != bytes.constData() + bytes.size())
        return 0.0;
    return d;
}

bool nativeBool(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0.0;
    const QString text = nativeString(value).toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes");
}

// Accepts a list or a single value, which becomes a list of one. Empty results are dropped, so the
// output can be shorter than the input and its indexes need not match.
QStringList nativeStringArray(const QJsonValue &value)
{
    QStringList out;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        out.reserve(array.size());
        for (const QJsonValue &element : array) {
            QString text;
            if (element.isObject()) {
                const QJsonObject object = element.toObject();
                // The order of the keys is their priority: the first one with non-empty text
                // stands for the object, and an object with none of them is left out.
                for (const char *key : {"title", "summary", "text", "detail"}) {
                    text = nativeString(object.value(QLatin1String(key)));
                    if (!text.isEmpty())
                        break;
                }
            } else {
                text = nativeString(element);
            }
            if (!text.isEmpty())
                out.append(text);
        }
        return out;
    }
    const QString text = nativeString(value);
    if (!text.isEmpty())
        out.append(text);
    return out;
}

bool nativeGenericSessionTitle(const QString &title)
{
    static const QStringList generic = {
        QStringLiteral("mobile recording"), QStringLiteral("chrome recording"), QStringLiteral("recording"),
        QStringLiteral("new recording"),    QStringLiteral("uploaded audio"),   QStringLiteral("untitled meeting"),
        QStringLiteral("untitled session"),
    };
    thread_local const QRegularExpression numbered(QStringLiteral("^(?:new\\s+)?recording\\s+\\d+$"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    // Open at the end, so "Chrome recording Jan 5" matches whatever follows the month. The word
    // boundary demands the short form: "recording january" does not match.
    thread_local const QRegularExpression dated(
        QStringLiteral("^(mobile|chrome)?\\s*recording\\s+(jan|feb|mar|apr|may|jun|jul|aug|sep|sept|oct|nov|dec)\\b"),
        QRegularExpression::UseUnicodePropertiesOption);

    // The list and both patterns are in lower case with single blanks, so the title must be
    // brought to that form before it is compared.
    const QString normal = QString(title).replace(whitespaceRun(), QStringLiteral(" ")).trimmed().toLower();
    if (normal.isEmpty() || generic.contains(normal))
        return true;
    return numbered.match(normal).hasMatch() || dated.match(normal).hasMatch();
}

// Runs at either end shrink to one blank but are not removed: "  a   b " becomes " a b ".
QString nativeCollapseWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inRun = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!inRun)
                out.append(u' ');
            inRun = true;
        } else {
            out.append(c);
            inRun = false;
        }
    }
    return out;
}

// Cuts on the boundary of a visible character. For "e" with a combining accent followed by "x", a
// count of 1 returns both units of the accented letter.
QString nativeGraphemePrefix(const QString &text, int count)
{
    if (text.size() <= count)
        return text; // fewer UTF-16 units than asked: fewer characters too
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count) {
        if (finder.toNextBoundary() < 0)
            return text;
        ++seen;
    }
    return text.left(finder.position());
}

int nativeGraphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() >= 0)
        ++n;
    // Empty text is answered as 0 directly, whatever the finder reported for it.
    return text.isEmpty() ? 0 : n;
}

// Fractions of a second are dropped, so nativeParseInternetDate does not read this text back when
// a fraction is required.
QString nativeTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString nativeNowText()
{
    return nativeTimestamp(Clock::shared().now());
}

QString nativeUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

namespace {
// Reads exactly n ASCII digits and writes the result only on success. The length check comes
// first, so callers may ask for a position near the end.
bool digits(QStringView s, qsizetype at, int n, int *out)
{
    if (at + n > s.size())
        return false;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    *out = v;
    return true;
}
} // namespace

QDateTime nativeParseInternetDate(const QString &text, NativeFraction fraction)
{
    // yyyy-mm-ddThh:mm:ss[.f+](Z|+hh:mm|-hh:mm)
    const QStringView s(text);
    int year, month, day, hour, minute, second;
    // The shortest form is 19 characters plus a zone letter. The size test stands before the first
    // direct index, which keeps the fixed positions that follow within the text.
    if (!digits(s, 0, 4, &year) || s.size() < 20 || s[4] != u'-' || !digits(s, 5, 2, &month) || s[7] != u'-'
        || !digits(s, 8, 2, &day) || (s[10] != u'T' && s[10] != u't') || !digits(s, 11, 2, &hour)
        || s[13] != u':' || !digits(s, 14, 2, &minute) || s[16] != u':' || !digits(s, 17, 2, &second))
        return {};
    qsizetype i = 19;
    int msec = 0;
    bool hasFraction = false;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        int scale = 100;
        const qsizetype start = i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 ms and ".1234" gives 123 ms:
            // digits after the third are read but add nothing.
            msec += (s[i].unicode() - u'0') * scale;
            scale /= 10;
            ++i;
        }
        if (i == start)
            return {};
        hasFraction = true;
    }
    if ((fraction == NativeFraction::Required && !hasFraction) || (fraction == NativeFraction::Forbidden && hasFraction))
        return {};
    if (i >= s.size())
        return {};
    int offsetSeconds = 0;
    if (s[i] == u'Z' || s[i] == u'z') {
        ++i;
    } else if (s[i] == u'+' || s[i] == u'-') {
        int oh, om;
        if (!digits(s, i + 1, 2, &oh) || i + 3 >= s.size() || s[i + 3] != u':' || !digits(s, i + 4, 2, &om) || oh > 23
            || om > 59)
            return {};
        offsetSeconds = (oh * 3600 + om * 60) * (s[i] == u'-' ? -1 : 1);
        i += 6;
    } else {
        return {};
    }
    // Nothing may follow the zone, not even a blank.
    if (i != s.size())
        return {};
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return {};
    const QDateTime local(date, QTime(hour, minute, second, msec), Qt::UTC);
    // The clock time was stored as if it were UTC, so subtracting the offset gives the real
    // instant: 12:00:00+02:00 becomes 10:00:00 UTC.
    return local.addSecs(-offsetSeconds);
}
