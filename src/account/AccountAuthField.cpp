/*
 * Carries the focused field between C++ and QML as a plain number, with an invalid QVariant
 * standing for no focus.
 */
#include "account/AccountAuthField.h"

namespace AccountAuthField {

QVariant toVariant(std::optional<Value> field)
{
    return field ? QVariant(int(*field)) : QVariant();
}

std::optional<Value> fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    // Relies on Email being the first case and Confirm the last: 2 is Confirm, 3 gives none.
    if (!ok || number < Email || number > Confirm)
        return std::nullopt;
    return Value(number);
}

} // namespace AccountAuthField
