#pragma once

#include <QList>
#include <QString>

// The languages a recording's notes may be written in: the account's preference and a
// project's setting both hold one of these codes (empty: the recording's own language).
struct NativeContentLanguageRow
{
    QString code;
    QString label;
    QString name;
};

namespace NativeContentLanguage {
const QList<NativeContentLanguageRow> &all();
QString normalized(const QString &code);
QString label(const QString &code);
} // namespace NativeContentLanguage
