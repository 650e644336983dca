/*
 * Parses a link fragment into a session, document and page, and announces links through the shared
 * notification object. Both ids are required, while a missing or unusable page falls back to 1.
 */
#include "LectureSlideLink.h"

#include "NotificationCenter.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Percent-decodes a part; a part that does not decode stays as it is.
QString decoded(const QString &part)
{
    static const QRegularExpression badEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (part.contains(badEscape))
        return part;
    const QByteArray bytes = QByteArray::fromPercentEncoding(part.toUtf8());
    QString text = QString::fromUtf8(bytes);
    // Invalid UTF-8 turns into replacement characters, which encode to other bytes: "%FF" fails
    // this comparison and stays "%FF".
    if (text.toUtf8() != bytes)
        return part; // not UTF-8 once decoded
    return text;
}

} // namespace

std::optional<LectureSlideLink> LectureSlideLink::fromFragment(const QString &fragment, const QString &ownerUserId)
{
    QHash<QString, QString> values;
    const auto pieces = fragment.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // Leading "=" are skipped; the key runs to the next "=", the value is the rest.
        qsizetype start = 0;
        while (start < piece.size() && piece.at(start) == QLatin1Char('='))
            ++start;
        const qsizetype eq = piece.indexOf(QLatin1Char('='), start);
        if (eq < 0)
            continue;
        const QString key = piece.mid(start, eq - start);
        const QString value = piece.mid(eq + 1);
        if (key.isEmpty() || value.isEmpty())
            continue;
        // Decoding comes after splitting, so an escaped "&" or "=" stays inside its part. A
        // repeated key keeps its last value.
        values.insert(decoded(key), decoded(value));
    }
    LectureSlideLink link;
    link.sessionId = values.value(QStringLiteral("lecture-pdf"));
    link.documentId = values.value(QStringLiteral("document"));
    if (link.sessionId.isEmpty() || link.documentId.isEmpty())
        return std::nullopt;
    link.ownerUserId = ownerUserId;
    // toLongLong() alone would accept surrounding spaces; this pattern does not. "-3" passes as
    // -3, while a number too large for 64 bits leaves ok false and yields page 1.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString page = values.value(QStringLiteral("page"));
    bool ok = false;
    const qint64 number = integer.match(page).hasMatch() ? page.toLongLong(&ok) : 0;
    link.page = ok ? number : 1;
    return link;
}

void LectureSlideNavigator::open(const LectureSlideLink &link)
{
    emit NotificationCenter::shared().lectureSlideLinkTapped(link);
}
