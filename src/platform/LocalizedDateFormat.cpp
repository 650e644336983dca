#include "platform/LocalizedDateFormat.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

icu::UnicodeString toICU(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t *>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale icuLocale(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale tagged = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? tagged : icu::Locale::getRoot();
}

} // namespace

namespace LocalizedDateFormat {

QString pattern(const QString &skeleton, const QLocale &locale)
{
    // A generator takes about a millisecond to build and its answers never change: each
    // locale's answers are kept for every thread, and one generator per locale answers all its
    // skeletons under the lock (a generator is not safe to use from two threads at once).
    static QMutex lock;
    static QHash<QString, QString> known;
    static QHash<QString, std::shared_ptr<icu::DateTimePatternGenerator>> generators;
    const QString localeName = locale.bcp47Name();
    const QString key = localeName + QLatin1Char('|') + skeleton;
    const QMutexLocker locked(&lock);
    if (const auto found = known.constFind(key); found != known.constEnd())
        return *found;
    std::shared_ptr<icu::DateTimePatternGenerator> &generator = generators[localeName];
    UErrorCode status = U_ZERO_ERROR;
    if (!generator) {
        generator.reset(icu::DateTimePatternGenerator::createInstance(icuLocale(locale), status));
        if (U_FAILURE(status))
            generator.reset();
    }
    QString result = skeleton;
    if (generator) {
        const icu::UnicodeString best = generator->getBestPattern(toICU(skeleton), status);
        if (U_SUCCESS(status) && !best.isEmpty())
            result = fromICU(best);
    }
    known.insert(key, result);
    return result;
}

QString format(const QDateTime &when, const QString &skeleton, const QLocale &locale, const QTimeZone &zone)
{
    if (!when.isValid())
        return {};
    // A formatter costs far more to build than to use, and a list formats a date per row: each
    // locale, skeleton and zone gets one, kept per thread (ICU formatters are not shared safely).
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    const QString key = locale.bcp47Name() + QLatin1Char('|') + skeleton + QLatin1Char('|') + QString::fromLatin1(zoneId);
    // The same moments are written again and again (each minute's refresh of the shown rows):
    // their texts are kept, so an idle window does not read ICU's code and tables back for them.
    thread_local QHash<std::pair<QString, qint64>, QString> written;
    std::pair<QString, qint64> moment{key, when.toMSecsSinceEpoch()};
    if (const auto found = written.constFind(moment); found != written.cend())
        return *found;
    std::shared_ptr<icu::SimpleDateFormat> formatter = formatters.value(key);
    if (!formatter) {
        UErrorCode status = U_ZERO_ERROR;
        formatter = std::make_shared<icu::SimpleDateFormat>(toICU(pattern(skeleton, locale)), icuLocale(locale), status);
        if (U_FAILURE(status))
            return {};
        formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.toStdString())));
        formatters.insert(key, formatter);
    }
    icu::UnicodeString out;
    formatter->format(UDate(when.toMSecsSinceEpoch()), out);
    // Newer locale data puts a narrow no-break space before "AM"; the application's own texts,
    // and Qt's, write a plain one.
    QString text = fromICU(out).replace(QChar(0x202F), QLatin1Char(' '));
    if (written.size() >= 4096)
        written.clear();
    written.insert(std::move(moment), text);
    return text;
}

const QLocale &fixedEnglish()
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english;
}

} // namespace LocalizedDateFormat
