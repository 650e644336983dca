#pragma once

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The views of a project's screen, in the order its tab bar lists them. A tab's raw value is
// the title shown on it.
namespace ProjectDetailTab {
Q_NAMESPACE
QML_ELEMENT
enum Value { Brain, Tasks, Meetings, Files, Discussion };
Q_ENUM_NS(Value)

// The five tabs in declaration order.
const QList<Value> &allCases();
// "Overview", "Contribution", "Sessions", "Files", "Discussion".
QString rawValue(Value tab);
// Exact titles only: letter case counts, no trimming.
std::optional<Value> fromRawValue(const QString &title);
} // namespace ProjectDetailTab
