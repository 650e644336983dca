#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The two faces of a lecture's side panel, in header order.
namespace MacLecturePanel {
Q_NAMESPACE
QML_ELEMENT

enum class Tab { Materials, Tutor };
Q_ENUM_NS(Tab)
} // namespace MacLecturePanel

using MacLecturePanelTab = MacLecturePanel::Tab;
