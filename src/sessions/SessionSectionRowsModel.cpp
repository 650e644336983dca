#include "sessions/SessionSectionRowsModel.h"

#include <QHash>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

enum Role {
    SessionIdRole = Qt::UserRole + 1,
    TitleRole,
    MetaTextRole,
    AccessibilityLabelRole,
    GlyphRole,
    GlyphSymbolRole,
    PillTextRole,
    PillToneRole,
    IsSharedRole,
};

// The rows of the longest run of ascending values, as a mask: the rows a reorder leaves in place.
QList<bool> longestAscendingRun(const QList<int> &values)
{
    const qsizetype n = values.size();
    QList<bool> mask(n, false);
    QList<qsizetype> tails; // index of the smallest tail of each run length
    QList<qsizetype> previous(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values.at(i),
                                         [&](qsizetype t, int v) { return values.at(t) < v; });
        const qsizetype length = at - tails.begin();
        if (length > 0)
            previous[i] = tails.at(length - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        mask[i] = true;
    return mask;
}

} // namespace

SessionSectionRowsModel::SessionSectionRowsModel(QObject *parent) : QAbstractListModel(parent) {}

QList<SessionRowData> SessionSectionRowsModel::today() const
{
    QList<SessionRowData> out;
    for (int i = 0; i < m_todayCount; ++i)
        out.append(*m_rows.at(i));
    return out;
}

QList<SessionRowData> SessionSectionRowsModel::earlier() const
{
    QList<SessionRowData> out;
    for (qsizetype i = m_todayCount; i < m_rows.size(); ++i)
        out.append(*m_rows.at(i));
    return out;
}

void SessionSectionRowsModel::setSections(QList<SessionListedRow> today, QList<SessionListedRow> earlier)
{
    const int todayCount = int(today.size());
    QList<SessionListedRow> incoming = std::move(today);
    incoming.append(std::move(earlier));
    const int countBefore = count();
    const int todayBefore = m_todayCount;

    // Target row of each id, per section; a repeated id keeps its first row. The sections are
    // keyed apart, so a session that passes from "Today" to "Earlier" goes out of one and into
    // the other.
    QHash<QString, int> targets[2];
    targets[0].reserve(todayCount);
    targets[1].reserve(incoming.size() - todayCount);
    QList<bool> unique(incoming.size(), true);
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        QHash<QString, int> &target = targets[i < todayCount ? 0 : 1];
        unique[i] = !target.contains(incoming.at(i)->id);
        if (unique.at(i))
            target.insert(incoming.at(i)->id, int(i));
    }
    if (unique.contains(false)) {
        QList<SessionListedRow> kept;
        int keptToday = 0;
        for (qsizetype i = 0; i < incoming.size(); ++i)
            if (unique.at(i)) {
                kept.append(incoming.at(i));
                keptToday += i < todayCount ? 1 : 0;
            }
        QList<SessionListedRow> keptEarlier = kept.mid(keptToday);
        kept.resize(keptToday);
        setSections(std::move(kept), std::move(keptEarlier));
        return;
    }

    // The rows already shown that stay where they are: those whose id is still listed, the
    // longest run of them already in the new order. Every other row goes, and comes back at
    // its new place when it moved.
    QList<int> positions(m_rows.size(), -1);
    QList<qsizetype> keptRows;
    QList<int> keptTargets;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const QHash<QString, int> &target = targets[i < m_todayCount ? 0 : 1];
        const auto found = target.constFind(m_rows.at(i)->id);
        if (found == target.cend())
            continue;
        keptRows.append(i);
        keptTargets.append(found.value());
    }
    const QList<bool> inRun = longestAscendingRun(keptTargets);
    QList<bool> staying(incoming.size(), false);
    for (qsizetype k = 0; k < keptRows.size(); ++k)
        if (inRun.at(k)) {
            positions[keptRows.at(k)] = keptTargets.at(k);
            staying[keptTargets.at(k)] = true;
        }

    // When most rows change (a search that lists other sessions), the rows shown take the new
    // sessions in place and only the difference in length is inserted or removed: the view keeps
    // its rows and their scroll position and redraws them, where removing and inserting runs would
    // have it make a second set of rows before it lets the first go. (A reset would drop the rows
    // it keeps for reuse as well, and go back to the top.)
    const qsizetype stayingCount = staying.count(true);
    if ((m_rows.size() - stayingCount) + (incoming.size() - stayingCount) > stayingCount) {
        replaceInPlace(std::move(incoming), todayCount);
        if (count() != countBefore || m_todayCount != todayBefore)
            emit countsChanged();
        return;
    }

    // Otherwise a row goes when it is no longer listed or moved, and a row comes when it is new
    // or moved; each contiguous run of either is one signal.
    // Removals from the end, so the rows above keep their numbers.
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (positions.at(i) >= 0) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && positions.at(first - 1) < 0)
            --first;
        beginRemoveRows({}, int(first), int(i));
        m_rows.remove(first, i - first + 1);
        positions.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }
    // The rows left are the staying ones in the new order: each run that comes goes in at its
    // own row.
    for (qsizetype t = 0; t < incoming.size();) {
        if (staying.at(t)) {
            ++t;
            continue;
        }
        qsizetype last = t;
        while (last + 1 < incoming.size() && !staying.at(last + 1))
            ++last;
        beginInsertRows({}, int(t), int(last));
        m_rows.insert(t, last - t + 1, SessionListedRow());
        for (qsizetype n = t; n <= last; ++n)
            m_rows[n] = incoming.at(n);
        endInsertRows();
        t = last + 1;
    }
    m_todayCount = todayCount;
    // The staying rows take their new rows; those that show something new say so.
    const auto same = [&](qsizetype r) { return m_rows.at(r) == incoming.at(r) || *m_rows.at(r) == *incoming.at(r); };
    for (qsizetype i = 0; i < incoming.size();) {
        if (same(i)) {
            m_rows[i] = incoming.at(i);
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < incoming.size() && !same(last + 1))
            ++last;
        for (qsizetype n = i; n <= last; ++n)
            m_rows[n] = incoming.at(n);
        emit dataChanged(index(int(i)), index(int(last)));
        i = last + 1;
    }
    if (count() != countBefore || m_todayCount != todayBefore)
        emit countsChanged();
}

void SessionSectionRowsModel::replaceInPlace(QList<SessionListedRow> incoming, int todayCount)
{
    const qsizetype common = std::min(m_rows.size(), incoming.size());
    if (m_rows.size() > incoming.size()) {
        beginRemoveRows({}, int(common), int(m_rows.size()) - 1);
        m_rows.resize(common);
        endRemoveRows();
    }
    m_todayCount = todayCount;
    for (qsizetype i = 0; i < common;) {
        if (m_rows.at(i) == incoming.at(i) || *m_rows.at(i) == *incoming.at(i)) {
            m_rows[i] = incoming.at(i);
            ++i;
            continue;
        }
        qsizetype last = i;
        while (last + 1 < common && !(*m_rows.at(last + 1) == *incoming.at(last + 1)))
            ++last;
        for (qsizetype n = i; n <= last; ++n)
            m_rows[n] = incoming.at(n);
        emit dataChanged(index(int(i)), index(int(last)));
        i = last + 1;
    }
    if (incoming.size() > common) {
        beginInsertRows({}, int(common), int(incoming.size()) - 1);
        m_rows = std::move(incoming);
        endInsertRows();
    }
}

int SessionSectionRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant SessionSectionRowsModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SessionRowData &r = *m_rows.at(index.row());
    switch (role) {
    case SessionIdRole:
        return r.id;
    case TitleRole:
        return r.title;
    case MetaTextRole:
        return r.metaText();
    case AccessibilityLabelRole:
        return r.accessibilityLabel();
    case GlyphRole:
        return int(glyphOf(r.glyph()));
    case GlyphSymbolRole:
        return SessionRowData::glyphSymbol(r.glyph());
    case PillTextRole: {
        const auto pill = r.pill();
        return pill ? pill->text : QString();
    }
    case PillToneRole: {
        const auto pill = r.pill();
        return pill ? SessionRowData::pillToneName(pill->tone) : QString();
    }
    case IsSharedRole:
        return r.isShared;
    default:
        return {};
    }
}

QHash<int, QByteArray> SessionSectionRowsModel::roleNames() const
{
    return {{SessionIdRole, "sessionId"},
            {TitleRole, "title"},
            {MetaTextRole, "metaText"},
            {AccessibilityLabelRole, "accessibilityLabel"},
            {GlyphRole, "glyph"},
            {GlyphSymbolRole, "glyphSymbol"},
            {PillTextRole, "pillText"},
            {PillToneRole, "pillTone"},
            {IsSharedRole, "isShared"}};
}

SessionSectionRowsModel::Glyph SessionSectionRowsModel::glyphOf(SessionRowData::Glyph glyph)
{
    switch (glyph) {
    case SessionRowData::Glyph::shared:
        return Glyph::Shared;
    case SessionRowData::Glyph::lecture:
        return Glyph::Lecture;
    case SessionRowData::Glyph::meeting:
        break;
    }
    return Glyph::Meeting;
}
