/*
 * Forwards each call to LectureNotesModel, which holds the actual rules.
 */
#include "classes/StudyTextRules.h"

#include "classes/LectureNotesModel.h"

#include <QFont>

bool StudyTextRules::rich(const QString &text)
{
    return LectureNotesModel::studyTextIsRich(text);
}

QString StudyTextRules::inlineHtml(const QString &text)
{
    return LectureNotesModel::studyTextHtml(text);
}

int StudyTextRules::renderSize(qreal pointSize, int weight)
{
    // Only the exact weight QFont::Normal passes true; medium or light pass false.
    return LectureNotesModel::studyTextSize(pointSize, weight == QFont::Normal);
}
