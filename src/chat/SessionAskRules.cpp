/*
 * Answers the Ask screen's small questions about text, size and wording from the arguments alone.
 * The functions share no state; the only things kept between calls are the two compiled patterns
 * in cleaned. Where several conditions apply, the first test that matches decides.
 */
#include "SessionAskRules.h"

#include <QRegularExpression>

#include <algorithm>

QString SessionAskRules::cleaned(const QString &content)
{
    // Matches one to six # signs alone on a line, so "## Results" stays.
    static const QRegularExpression emptyHeading(QStringLiteral(R"((?m)^\s*#{1,6}\s*$)"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression splitNumber(QStringLiteral(R"((Figure|Table)\s*\n+\s*(\d+[a-z]?))"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    QString text = content;
    // Headings go first: "Figure", "##", "3" on three lines becomes "Figure", a blank line, "3",
    // which the second pattern then joins to "Figure 3".
    text.replace(emptyHeading, QString());
    text.replace(splitNumber, QStringLiteral("\\1 \\2"));
    return text;
}

qreal SessionAskRules::widthScale(qreal width)
{
    // A width of 400 gives about 0.93; 320 would give 0.74 and is raised to 0.88.
    return std::min<qreal>(1, std::max<qreal>(0.88, width / 430));
}

bool SessionAskRules::sendEnabled(bool isSending, bool isAddingFiles, bool hasAttachments, const QString &text)
{
    if (isSending)
        return true;
    if (isAddingFiles)
        return false;
    if (hasAttachments)
        return true;
    return !text.trimmed().isEmpty();
}

bool SessionAskRules::returnSends(bool isSending, bool isAddingFiles)
{
    return !isSending && !isAddingFiles;
}

bool SessionAskRules::followsLatest(qreal contentHeight, qreal contentY, qreal visibleHeight)
{
    // With 2000 of content, 1350 scrolled and 600 visible, 50 remain, so it follows. Content
    // shorter than the view gives a negative rest and follows too.
    return contentHeight - contentY - visibleHeight < 100;
}

QStringList SessionAskRules::prompts(bool isLectureRecord)
{
    if (isLectureRecord)
        return {QStringLiteral("Explain the main ideas"), QStringLiteral("Quiz me one question at a time"),
                QStringLiteral("Help with a practice question")};
    return {QStringLiteral("What changed?"), QStringLiteral("What deadline?"), QStringLiteral("Next steps")};
}

QString SessionAskRules::placeholder(bool isLectureRecord)
{
    return isLectureRecord ? QStringLiteral("Ask about this lecture…") : QStringLiteral("Ask about this conversation…");
}

QString SessionAskRules::sourcesTitle(bool hasClassContext, bool isLectureRecord)
{
    return hasClassContext || isLectureRecord ? QStringLiteral("Lecture sources") : QStringLiteral("Meeting sources");
}

int SessionAskRules::imageMaxSide(bool hasClassContext, bool isLectureRecord)
{
    return hasClassContext || isLectureRecord ? 1600 : 2048;
}

QString SessionAskRules::photoName(int pendingCount)
{
    return QStringLiteral("Photo %1.jpg").arg(pendingCount + 1);
}

QString SessionAskRules::headerTitle(const QString &title)
{
    return title.isEmpty() ? QStringLiteral("Ask Tovrin") : title;
}
