#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// What a class's add menu (in the sidebar) asks the class page to do when it opens. Its names
// travel as a destination's tab: "addLecture", "recordLecture", "uploadAudio".
enum class ClassMenuAction { addLecture, recordLecture, uploadAudio };

namespace ClassMenuActions {
std::optional<ClassMenuAction> fromName(QStringView name);
QString name(ClassMenuAction action);
} // namespace ClassMenuActions
