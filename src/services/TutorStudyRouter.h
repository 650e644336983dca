#pragma once

#include "services/TutorStudyRequest.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariant>
#include <optional>

// Carries a request for the tutor from any screen to the home screen, its only taker. Holds at
// most one pending request: a newer one replaces it, and the home screen empties it as it takes
// one, so a screen may ask again at any time.
class TutorStudyRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The composition root makes the one router; screens get it from their context.")
    // The pending request, or undefined.
    Q_PROPERTY(QVariant request READ requestVariant NOTIFY requestChanged)
    Q_PROPERTY(bool hasRequest READ hasRequest NOTIFY requestChanged)

public:
    explicit TutorStudyRouter(QObject *parent) : QObject(parent) {}

    const std::optional<TutorStudyRequest> &request() const { return m_request; }
    void setRequest(std::optional<TutorStudyRequest> request);
    bool hasRequest() const { return m_request.has_value(); }
    QVariant requestVariant() const { return m_request ? QVariant::fromValue(*m_request) : QVariant(); }

    // For screens: a fresh request for a lecture or a class ("learn" or "cram"; anything else
    // reads as learn).
    Q_INVOKABLE void askLecture(const QString &lectureID, const QString &ownerID, const QString &title,
                                const QString &mode = QStringLiteral("learn"), const QString &start = {});
    Q_INVOKABLE void askClass(const QString &classID, const QString &ownerID, const QString &title,
                              const QString &mode = QStringLiteral("cram"), const QString &start = {});
    Q_INVOKABLE QString hintItem(const QString &lectureID, const QString &hintID) const
    {
        return TutorStudyRequest::hintItem(lectureID, hintID);
    }
    // Takes the pending request and empties the router.
    std::optional<TutorStudyRequest> take();

signals:
    void requestChanged();

private:
    std::optional<TutorStudyRequest> m_request;
};
