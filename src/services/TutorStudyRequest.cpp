/*
 * Builds the text forms of a study request: ordered query pairs for the page address, and a start
 * value that points at an exam hint.
 */
#include "services/TutorStudyRequest.h"

QList<std::pair<QString, QString>> TutorStudyRequest::queryItems() const
{
    const std::pair<QString, QString> all[] = {
        {QStringLiteral("study"), kindValue(kind)}, {QStringLiteral("id"), targetID},
        {QStringLiteral("owner"), ownerID},         {QStringLiteral("title"), title},
        {QStringLiteral("mode"), modeValue(mode)},  {QStringLiteral("start"), start},
    };
    QList<std::pair<QString, QString>> out;
    for (const auto &item : all) {
        if (!item.second.isEmpty())
            out.append(item);
    }
    return out;
}

QString TutorStudyRequest::hintItem(const QString &lectureID, const QString &hintID)
{
    // Empty pieces are skipped, so "ab-07" and "ab-07-" both end in "07" and give "hint:L1:7" for
    // lecture "L1"; an id without a dash is taken whole.
    const QStringList pieces = hintID.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    QString last = pieces.constLast();
    // A plain integer: an optional "+", then digits only (no sign of minus can survive the split).
    if (last.startsWith(QLatin1Char('+')))
        last.remove(0, 1);
    if (last.isEmpty())
        return {};
    for (const QChar c : last) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    }
    bool ok = false;
    // Digits alone can still exceed 64 bits; ok is then false and the result empty.
    const qlonglong number = last.toLongLong(&ok);
    if (!ok)
        return {};
    return QStringLiteral("hint:") + lectureID + QLatin1Char(':') + QString::number(number);
}
