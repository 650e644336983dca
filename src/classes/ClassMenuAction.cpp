/*
 * Converts class menu actions to their text names and back; matching is exact and case-sensitive,
 * so both functions must change together.
 */
#include "classes/ClassMenuAction.h"

using namespace Qt::StringLiterals;

std::optional<ClassMenuAction> ClassMenuActions::fromName(QStringView name)
{
    if (name == "addLecture"_L1)
        return ClassMenuAction::addLecture;
    if (name == "recordLecture"_L1)
        return ClassMenuAction::recordLecture;
    if (name == "uploadAudio"_L1)
        return ClassMenuAction::uploadAudio;
    // Other tabs, such as "exams", and empty text end here.
    return std::nullopt;
}

QString ClassMenuActions::name(ClassMenuAction action)
{
    switch (action) {
    case ClassMenuAction::addLecture: return u"addLecture"_s;
    case ClassMenuAction::recordLecture: return u"recordLecture"_s;
    case ClassMenuAction::uploadAudio: return u"uploadAudio"_s;
    }
    return {};
}
