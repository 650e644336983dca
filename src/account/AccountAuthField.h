#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#include <optional>

// Which text field of the signed-out forms holds the keyboard focus, in the forms' order. No
// value while none does.
namespace AccountAuthField {
Q_NAMESPACE
QML_ELEMENT
enum Value { Email, Password, Confirm };
Q_ENUM_NS(Value)

// As QML holds it: the case's number, or undefined for none.
QVariant toVariant(std::optional<Value> field);
// A case's number; anything else (undefined, null, out of range) is none.
std::optional<Value> fromVariant(const QVariant &value);
} // namespace AccountAuthField
