#include "navigation/Navigator.h"

Navigator::Navigator(QObject *parent) : QObject(parent)
{
    m_entries.append({0, Destination()});
}

void Navigator::changed(int topKeyBefore)
{
    if (topKey() != topKeyBefore)
        emit topKeyChanged();
    emit stackChanged();
}

QList<Destination> Navigator::stack() const
{
    QList<Destination> out;
    for (const Entry &e : m_entries)
        out.append(e.destination);
    return out;
}

bool Navigator::openWithoutPush(const Destination &destination)
{
    if (destination.isPresented()) {
        emit presented(destination);
        return true;
    }
    if (destination.kind == Destination::Kind::Home) {
        reset();
        return true;
    }
    return false;
}

void Navigator::reopenTop(const Destination &destination)
{
    Entry &top = m_entries.last();
    Destination &shown = top.destination;
    const Destination before = shown;
    if (!destination.tab.isEmpty())
        shown.tab = destination.tab;
    if (destination.timeOffset)
        shown.timeOffset = destination.timeOffset;
    if (!destination.title.isEmpty())
        shown.title = destination.title;
    if (shown != before)
        emit stackChanged();
    emit reopened(top.key, shown);
}

bool Navigator::open(const Destination &destination)
{
    if (m_host && !destination.isPresented())
        return m_host->hostOpen(destination);
    if (openWithoutPush(destination))
        return false;
    if (current().isSamePlace(destination)) {
        reopenTop(destination);
        return false;
    }
    const int before = topKey();
    m_entries.append({m_nextKey++, destination});
    changed(before);
    return true;
}

bool Navigator::openAtRoot(const Destination &destination)
{
    if (m_host && !destination.isPresented())
        return m_host->hostOpenAtRoot(destination);
    if (openWithoutPush(destination))
        return false;
    if (m_entries.size() == 2 && current().isSamePlace(destination)) {
        reopenTop(destination);
        return false;
    }
    const int before = topKey();
    m_entries.resize(1);
    m_entries.append({m_nextKey++, destination});
    changed(before);
    return true;
}

bool Navigator::back()
{
    if (m_host)
        return m_entries.size() >= 2 && m_host->hostDismiss(m_entries.constLast().key);
    if (m_entries.size() < 2)
        return false;
    const int before = topKey();
    m_entries.removeLast();
    changed(before);
    return true;
}

bool Navigator::dismiss(int key)
{
    if (m_host)
        return m_host->hostDismiss(key);
    // Home (key 0) is never dismissed.
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i].key == key) {
            const int before = topKey();
            m_entries.removeAt(i);
            changed(before);
            return true;
        }
    }
    return false;
}

void Navigator::reset()
{
    if (m_host) {
        m_host->hostReset();
        return;
    }
    if (m_entries.size() < 2)
        return;
    const int before = topKey();
    m_entries.resize(1);
    changed(before);
}

void Navigator::retarget(int key, const Destination &destination)
{
    if (destination.isPresented() || destination.kind == Destination::Kind::Home)
        return;
    if (m_host) {
        const int before = m_retargeting;
        m_retargeting = key;
        m_host->hostRetarget(key, destination);
        m_retargeting = before;
        return;
    }
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i].key != key)
            continue;
        if (m_entries[i].destination == destination)
            return;
        m_entries[i].destination = destination;
        emit stackChanged();
        return;
    }
}

void Navigator::setStack(const QList<Entry> &entries)
{
    if (entries.isEmpty() || entries == m_entries)
        return;
    const Entry topBefore = m_entries.constLast();
    m_entries = entries;
    changed(topBefore.key);
    const Entry &top = m_entries.constLast();
    if (top.key == topBefore.key && top.destination != topBefore.destination && top.key != m_retargeting)
        emit reopened(top.key, top.destination);
}

QVariantList Navigator::stackVariant() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out.append(QVariant::fromValue(e.destination));
    return out;
}

QVariantList Navigator::keysVariant() const
{
    QVariantList out;
    for (const Entry &e : m_entries)
        out.append(e.key);
    return out;
}
