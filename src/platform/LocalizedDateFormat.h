#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Dates written from a skeleton ("EEE", "MMMd", "MMMdyyyy"): the locale picks the order of the
// parts and their words, as the desktop's own date texts do. Qt has no skeleton formats, so
// the best pattern for a skeleton comes from ICU's pattern generator. Any thread.
namespace LocalizedDateFormat {

// The locale's pattern for a skeleton (ICU pattern syntax); the skeleton itself when ICU has
// no answer. Answers are kept for the process: asking early, on a worker thread, saves the
// first list that writes dates the building of the locale's generator.
QString pattern(const QString &skeleton, const QLocale &locale = QLocale::system());

// The moment written by the locale's pattern for the skeleton, in the given time zone.
QString format(const QDateTime &when, const QString &skeleton, const QLocale &locale = QLocale::system(),
               const QTimeZone &zone = QTimeZone::systemTimeZone());

// The locale of dates written in fixed English whatever the user's language (US month and day
// names, AM/PM): those that are stored, sent, compared or read alike on every device.
const QLocale &fixedEnglish();

} // namespace LocalizedDateFormat
