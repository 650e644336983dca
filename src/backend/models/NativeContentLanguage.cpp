/*
 * Holds the fixed table of note languages and answers lookups from it. normalized() reduces a code
 * to one from the table or to the empty code, and label() builds on it, so unknown input is shown
 * like no choice at all.
 */
#include "backend/models/NativeContentLanguage.h"

namespace NativeContentLanguage {

const QList<NativeContentLanguageRow> &all()
{
    // The row with the empty code must stay first, because normalized() starts its search after
    // it. The table is built once and handed out by reference.
    static const QList<NativeContentLanguageRow> rows{
        {QString(), QStringLiteral("Same as the recording"), QString()},
        {QStringLiteral("en"), QStringLiteral("English"), QString()},
        {QStringLiteral("de"), QStringLiteral("Deutsch"), QStringLiteral("German")},
        {QStringLiteral("fr"), QStringLiteral("Français"), QStringLiteral("French")},
        {QStringLiteral("es"), QStringLiteral("Español"), QStringLiteral("Spanish")},
        {QStringLiteral("it"), QStringLiteral("Italiano"), QStringLiteral("Italian")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands"), QStringLiteral("Dutch")},
        {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("Japanese")},
        {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("Korean")},
        {QStringLiteral("bn"), QStringLiteral("বাংলা"), QStringLiteral("Bengali")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी"), QStringLiteral("Hindi")},
        {QStringLiteral("zh"), QStringLiteral("中文"), QStringLiteral("Chinese")},
        {QStringLiteral("ar"), QStringLiteral("العربية"), QStringLiteral("Arabic")},
        {QStringLiteral("pt"), QStringLiteral("Português"), QStringLiteral("Portuguese")},
    };
    return rows;
}

// Only the full code matches after trimming and lower-casing: " DE " gives "de", but "en-US" gives
// the empty code.
QString normalized(const QString &code)
{
    const QString clean = code.trimmed().toLower();
    const auto &rows = all();
    for (int i = 1; i < rows.size(); ++i)
        if (rows[i].code == clean)
            return clean;
    return {};
}

QString label(const QString &code)
{
    // An unknown code becomes empty here and so finds the first row; the return after the loop
    // covers a table without such a row.
    const QString clean = normalized(code);
    for (const auto &row : all())
        if (row.code == clean)
            return row.label;
    return QStringLiteral("Same as the recording");
}

} // namespace NativeContentLanguage
