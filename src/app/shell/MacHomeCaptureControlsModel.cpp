/*
 * Turns recorder phases and the list of local recordings into what the home screen's cards show,
 * and passes their taps on to the recording service. Phase changes are forwarded as they come, and
 * the two phase rules are evaluated on each read, so nothing is cached for them. The saved count
 * is cached, because a new recording is noticed by comparing counts. Any dependency may be null,
 * and the parts that need it then do nothing or fall back.
 */
#include "app/shell/MacHomeCaptureControlsModel.h"

#include "app/AppServices.h"
#include "services/MacRecording.h"
#include "uploads/AppModel.h"

#include <algorithm>

MacHomeCaptureControlsModel::MacHomeCaptureControlsModel(QObject *parent)
    : MacHomeCaptureControlsModel(Dependencies{AppServices::shared().macRecording(), AppServices::shared().model(),
                                               AppServices::shared().recorder()},
                                  parent)
{
}

MacHomeCaptureControlsModel::MacHomeCaptureControlsModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(dependencies)
{
    if (m_deps.recorder)
        connect(m_deps.recorder, &RecorderController::phaseChanged, this, &MacHomeCaptureControlsModel::phaseChanged);
    if (m_deps.model)
        connect(m_deps.model, &AppModel::recordingsChanged, this, &MacHomeCaptureControlsModel::recount);
    // The first count is where growth is measured from; it announces nothing.
    m_savedCount = countSaved();
}

bool MacHomeCaptureControlsModel::showsRecordingCard(RecorderController::Phase phase)
{
    return phase == RecorderController::Phase::Recording || phase == RecorderController::Phase::Finishing;
}

bool MacHomeCaptureControlsModel::cardsEnabled(RecorderController::Phase phase)
{
    // Stricter than the negation of the live card's rule: in a phase that is neither Idle,
    // Recording nor Finishing, the cards still show but are disabled.
    return phase == RecorderController::Phase::Idle;
}

bool MacHomeCaptureControlsModel::showsRecordingCard() const
{
    return m_deps.recorder && showsRecordingCard(m_deps.recorder->phase());
}

bool MacHomeCaptureControlsModel::cardsEnabled() const
{
    // Without a recorder the cards stay enabled and the live card stays hidden.
    return !m_deps.recorder || cardsEnabled(m_deps.recorder->phase());
}

void MacHomeCaptureControlsModel::recordMeeting()
{
    start(RecordingMode::onlineMeeting);
}

void MacHomeCaptureControlsModel::recordLecture()
{
    start(RecordingMode::lecture);
}

void MacHomeCaptureControlsModel::start(RecordingMode mode)
{
    if (m_deps.recording)
        m_deps.recording->start(mode, std::nullopt, false, {}, {});
}

void MacHomeCaptureControlsModel::retryWithMicrophoneOnly()
{
    if (m_deps.recorder)
        m_deps.recorder->clearStartProblem();
    if (m_deps.recording)
        m_deps.recording->retryWithMicrophoneOnly();
}

int MacHomeCaptureControlsModel::countSaved() const
{
    if (!m_deps.model)
        return 0;
    const QList<RecordingManifest> &all = m_deps.model->recordings();
    return int(std::count_if(all.cbegin(), all.cend(),
                             [](const RecordingManifest &m) { return m.state == RecordingState::saved; }));
}

void MacHomeCaptureControlsModel::recount()
{
    const int count = countSaved();
    if (count == m_savedCount)
        return;
    const bool grew = count > m_savedCount;
    // Stored before the signals go out, so a handler that reads savedCount gets the new value.
    // Going from 2 to 3 emits both signals; from 3 to 2, after a removal, only savedCountChanged.
    m_savedCount = count;
    emit savedCountChanged();
    if (grew)
        emit saved();
}
