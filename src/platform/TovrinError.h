#pragma once

#include <QString>
#include <exception>

// Base of every typed error: carries the sentence shown to the user.
class TovrinError : public std::exception
{
public:
    explicit TovrinError(QString message);
    ~TovrinError() override = default;

    // The sentence for the user.
    virtual QString userMessage() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
