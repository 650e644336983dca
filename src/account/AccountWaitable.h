#pragma once

#include <QObject>
#include <QUrl>
#include <exception>

// One outcome that several coroutines may wait for: a token renewal joined by every caller, or
// the browser's callback of a sign-in. Waiters check done() before awaiting finished().
class AccountWaitable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool done() const { return m_done; }
    std::exception_ptr error() const { return m_error; }
    QUrl url() const { return m_url; }

    void succeed(const QUrl &url = {})
    {
        if (m_done)
            return;
        m_done = true;
        m_url = url;
        emit finished();
    }
    void fail(std::exception_ptr error)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = std::move(error);
        emit finished();
    }

signals:
    void finished();

private:
    bool m_done = false;
    std::exception_ptr m_error;
    QUrl m_url;
};
