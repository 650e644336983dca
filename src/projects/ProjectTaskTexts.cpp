/*
 * Gives QML the wording rules for tasks as static functions without state.
 */
#include "projects/ProjectTaskTexts.h"

#include "backend/models/NativeLenientReaders.h"
#include "backend/projects/ProjectRecords.h"

#include <QStringList>

bool ProjectTaskTexts::isDone(const QString &status)
{
    // A throwaway task carries the status, so the rule for "done" stays in ProjectCloudTask alone.
    ProjectCloudTask task;
    task.status = status;
    return task.isDone();
}

QString ProjectTaskTexts::statusText(const QString &status)
{
    // Splitting at each single space yields empty words for repeated spaces; they are skipped
    // below and joined back, so "in  PROGRESS" becomes "In  Progress" with both spaces kept.
    QStringList words = status.trimmed().split(QLatin1Char(' '));
    for (QString &word : words)
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString ProjectTaskTexts::ownerLine(const QString &owner, const QString &dueLabel)
{
    QStringList parts;
    for (const QString &part : {owner, dueLabel})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral("  \u2022  "));
}

QString ProjectTaskTexts::memberInitial(const QString &email, const QString &name)
{
    const QString source = (email.isEmpty() ? name : email).trimmed();
    return source.isEmpty() ? QStringLiteral("M") : nativeGraphemePrefix(source, 1).toUpper();
}
