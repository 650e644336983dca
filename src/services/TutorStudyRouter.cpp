/*
 * Passes one study request from asker to taker. Each ask builds a request with a new id and hands
 * it to the setter, which replaces whatever was pending and signals; taking empties the slot and
 * signals again.
 */
#include "services/TutorStudyRouter.h"

namespace {
TutorStudyRequest::Mode modeNamed(const QString &mode)
{
    return mode == QLatin1String("cram") ? TutorStudyRequest::Mode::cram : TutorStudyRequest::Mode::learn;
}
} // namespace

void TutorStudyRouter::setRequest(std::optional<TutorStudyRequest> request)
{
    // The comparison includes the id, so asking twice with equal content still signals; setting
    // the same request again, or none over none, is silent.
    if (m_request == request)
        return;
    m_request = std::move(request);
    emit requestChanged();
}

std::optional<TutorStudyRequest> TutorStudyRouter::take()
{
    std::optional<TutorStudyRequest> taken = std::move(m_request);
    if (taken) {
        // A moved-from optional still holds a value, so it must be reset, and before the signal,
        // so that listeners see an empty router.
        m_request.reset();
        emit requestChanged();
    }
    return taken;
}

void TutorStudyRouter::askLecture(const QString &lectureID, const QString &ownerID, const QString &title,
                                  const QString &mode, const QString &start)
{
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::lecture;
    request.targetID = lectureID;
    request.ownerID = ownerID;
    request.title = title;
    request.mode = modeNamed(mode);
    request.start = start;
    setRequest(request);
}

void TutorStudyRouter::askClass(const QString &classID, const QString &ownerID, const QString &title,
                                const QString &mode, const QString &start)
{
    TutorStudyRequest request;
    request.kind = TutorStudyRequest::Kind::classSeries;
    request.targetID = classID;
    request.ownerID = ownerID;
    request.title = title;
    request.mode = modeNamed(mode);
    request.start = start;
    setRequest(request);
}
