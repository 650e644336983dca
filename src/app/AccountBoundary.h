#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class Defaults;

// What happens on this computer when an account ends, so that nothing of one account is shown
// to or kept for the next person who signs in.
namespace AccountBoundary {

// The steps ending an account runs, in the order they were appended; the composition root
// keeps the one list. Per-account stores are not steps: they forget on the account's changed().
class Steps
{
public:
    void append(QString name, std::function<void()> step) { m_steps.append({std::move(name), std::move(step)}); }
    void run() const
    {
        for (const auto &step : m_steps)
            step.second();
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto &step : m_steps)
            out.append(step.first);
        return out;
    }

private:
    QList<std::pair<QString, std::function<void()>>> m_steps;
};

// Removes the user-defaults keys and the list-cache files whose names begin with one of the
// prefixes (exact, case-sensitive). defaults/listCacheFolder: empty for the shared ones.
void removeSaved(const QStringList &prefixes, Defaults *defaults = nullptr, QString listCacheFolder = {});

// Keeps no server reply on disk: removes what an earlier run's reply cache left behind.
void stopKeepingServerReplies(QString cacheFolder = {});

} // namespace AccountBoundary
