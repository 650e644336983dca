#pragma once

#include "backend/auth/SessionStore.h"

#include <QObject>
#include <exception>
#include <optional>

// One token renewal in flight; everyone who needs a session while it runs waits for it.
class SupabaseAuthRefresh : public QObject
{
    Q_OBJECT
public:
    bool done = false;
    std::optional<StoredSession> session;
    std::exception_ptr error;

    void finish(const StoredSession &result)
    {
        done = true;
        session = result;
        emit finished();
    }
    void fail(std::exception_ptr failure)
    {
        done = true;
        error = std::move(failure);
        emit finished();
    }

signals:
    void finished();
};
