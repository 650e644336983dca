/*
 * Builds the language menu's rows from the shared language table plus two pieces of state, the
 * current code and the hovered code. A change to either rebuilds the rows before its signal goes
 * out, so listeners already see the new marks.
 */
#include "account/MacContentLanguageMenuModel.h"

#include "account/AccountRecords.h"

MacContentLanguageMenuModel::MacContentLanguageMenuModel(QObject *parent)
    : QObject(parent),
      m_rows([](const Row &r) { return r.code; },
             {{"code", [](const Row &r) { return QVariant(r.code); }},
              {"label", [](const Row &r) { return QVariant(r.label); }},
              {"name", [](const Row &r) { return QVariant(r.name); }},
              {"isCurrent", [](const Row &r) { return QVariant(r.isCurrent); }},
              {"isHovered", [](const Row &r) { return QVariant(r.isHovered); }},
              {"dividerAfter", [](const Row &r) { return QVariant(r.code.isEmpty()); }}},
             this)
{
    refresh();
}

void MacContentLanguageMenuModel::setCurrent(const QString &code)
{
    if (m_current == code)
        return;
    m_current = code;
    refresh();
    emit currentChanged();
}

void MacContentLanguageMenuModel::enter(const QString &code)
{
    if (m_hovered == code)
        return;
    m_hovered = code;
    refresh();
    emit hoveredChanged();
}

void MacContentLanguageMenuModel::leave(const QString &code)
{
    // After enter("de") and enter("fr"), a late leave("de") finds "fr" hovered and changes
    // nothing.
    if (m_hovered != code || m_hovered.isEmpty())
        return;
    m_hovered.clear();
    refresh();
    emit hoveredChanged();
}

void MacContentLanguageMenuModel::pick(const QString &code)
{
    emit picked(code);
}

void MacContentLanguageMenuModel::refresh()
{
    QList<Row> rows;
    // With nothing hovered m_hovered is empty, which equals the code of the row that has none; the
    // isEmpty test keeps that row from lighting up.
    for (const NativeContentLanguageRow &language : NativeContentLanguage::all())
        rows.append({language.code, language.label, language.name, language.code == m_current,
                     !m_hovered.isEmpty() && language.code == m_hovered});
    m_rows.setRecords(rows);
}
