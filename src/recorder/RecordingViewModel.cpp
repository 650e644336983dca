/*
 * Runs the recording screen from its opening pause to its dismissal. appeared() launches start(),
 * which waits, starts the recorder and registers the file with the inbox; from then on saving,
 * keeping and deleting go through the road. The road's state is the main shared state: the screen
 * reads it to choose the leave prompt and passes its stateChanged on as its own. m_startCancelled
 * and the road's isResolved are read again after each wait in start(), because the screen can be
 * left during the wait.
 */
#include "recorder/RecordingViewModel.h"

#include "backend/AccountSession.h"
#include "platform/Tasks.h"

#include <QCoroTimer>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

// The monitor and the road are built from m_deps, since the dependencies parameter has been moved
// from by then. This relies on m_deps being declared before m_audio and m_road, as members are
// initialized in declaration order. Both objects are children of this one and are deleted with it.
RecordingViewModel::RecordingViewModel(NativeCapturePurpose purpose, Dependencies dependencies,
                                       std::function<void(const NativeCaptureResult &)> onCompleted,
                                       QObject *parent)
    : QObject(parent),
      m_purpose(purpose),
      m_deps(std::move(dependencies)),
      m_audio(new AudioLevelMonitor(NativeRecordingInbox::Kind::recording,
                                    {m_deps.inbox, m_deps.backend, m_deps.clock, m_deps.notices}, this)),
      m_road(new RecordingSaveRoad(purpose, m_audio,
                                   {m_deps.account, m_deps.inbox,
                                    m_deps.beginCapture ? m_deps.beginCapture : CaptureClient::starter(m_deps.capture),
                                    m_deps.finalize},
                                   RecordingSaveRoad::Close::whenOpen, this))
{
    if (!m_deps.startDelay) {
        m_deps.startDelay = []() -> QCoro::Task<> {
            // The timer is a local of the coroutine, so it lives in the coroutine's frame across
            // the wait.
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(350);
            co_await timer;
        };
    }
    m_road->onCompleted = std::move(onCompleted);
    m_road->onClose = [this] { emit dismiss(); };
    // showsPendingActions and needsSignIn are computed from the road, so their bindings must
    // refresh whenever it changes.
    connect(m_road, &RecordingSaveRoad::stateChanged, this, &RecordingViewModel::stateChanged);
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &RecordingViewModel::accountChanged);
}

RecordingViewModel::~RecordingViewModel() = default;

QObject *RecordingViewModel::accountObject() const
{
    return m_deps.account;
}

QString RecordingViewModel::leavePromptTitle(RecordingLeavePrompt prompt)
{
    switch (prompt) {
    case RecordingLeavePrompt::recording:
        return u"Stop recording?"_s;
    case RecordingLeavePrompt::unsaved:
        return u"This recording isn't saved"_s;
    case RecordingLeavePrompt::saving:
        return u"Still saving"_s;
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // about a new prompt without text.
    return {};
}

QString RecordingViewModel::leavePromptMessage(RecordingLeavePrompt prompt, const QString &purposeTitle)
{
    switch (prompt) {
    case RecordingLeavePrompt::recording:
        // The title is lowered to fit inside the sentence: "Lecture" gives "Save this lecture now,
        // keep it on this device...".
        return u"Save this "_s + purposeTitle.toLower()
            + u" now, keep it on this device to save later, or delete it. Deleted recordings can't be recovered."_s;
    case RecordingLeavePrompt::unsaved:
        return u"Try again now, or keep it on this device and save it later from Home."_s;
    case RecordingLeavePrompt::saving:
        return u"Saving continues in the background, even if you lock your phone or switch apps. If it can't "
               u"finish, the recording stays on this device so you can save it later from Home."_s;
    }
    return {};
}

QString RecordingViewModel::purposeTitle() const
{
    return m_purpose == NativeCapturePurpose::Lecture ? u"Lecture"_s : u"Meeting"_s;
}

QString RecordingViewModel::title() const
{
    return m_purpose == NativeCapturePurpose::Lecture ? u"Recording lecture"_s : u"Recording meeting"_s;
}

bool RecordingViewModel::needsSignIn() const
{
    // Only an account lost since the start: a recording never signed in has nothing to restore.
    return m_road->startedSignedIn() && !(m_deps.account && m_deps.account->isSignedIn());
}

void RecordingViewModel::setShowSignIn(bool show)
{
    // Writing the value already held emits nothing, so a binding that writes back cannot loop.
    if (m_showSignIn == show)
        return;
    m_showSignIn = show;
    emit stateChanged();
}

QString RecordingViewModel::leavePromptText() const
{
    if (!m_leavePrompt)
        return {};
    switch (*m_leavePrompt) {
    case RecordingLeavePrompt::recording:
        return u"recording"_s;
    case RecordingLeavePrompt::unsaved:
        return u"unsaved"_s;
    case RecordingLeavePrompt::saving:
        return u"saving"_s;
    }
    return {};
}

QString RecordingViewModel::leavePromptMessage() const
{
    return m_leavePrompt ? leavePromptMessage(*m_leavePrompt, purposeTitle()) : QString();
}

void RecordingViewModel::setLeavePrompt(std::optional<RecordingLeavePrompt> prompt)
{
    if (m_leavePrompt == prompt)
        return;
    m_leavePrompt = prompt;
    emit stateChanged();
}

void RecordingViewModel::appeared()
{
    if (m_started)
        return;
    // Never set back to false, so a screen that is hidden and shown again does not start a second
    // recording.
    m_started = true;
    Tasks::launch(start());
}

QCoro::Task<> RecordingViewModel::start()
{
    m_road->noteRecordingStarts();
    Tasks::Guard guard(this);
    co_await guard(m_deps.startDelay());
    // Left within the pause: nothing is recorded.
    if (m_startCancelled || m_road->isResolved())
        co_return;
    QPointer<RecordingViewModel> self(this);
    // Set before the recorder starts, so a limit is never reached without a handler. The monitor
    // stores the callback, hence the guarded pointer instead of a bare this.
    m_audio->onLimitReached = [self] {
        if (self)
            self->m_road->startSave();
    };
    co_await guard(m_audio->start());
    // Left while the recorder was starting: it is discarded here, before the inbox is told about
    // its file.
    if (m_startCancelled || m_road->isResolved()) {
        m_audio->discard();
        co_return;
    }
    if (const auto location = m_audio->recordingURL())
        m_deps.inbox->track(*location, m_purpose);
    // The monitor's usual message is matched word for word and replaced; any other message is
    // shown as it is. If the monitor's wording changes, this comparison must change with it.
    m_road->setStatus(m_audio->message() == u"Recording audio."_s ? u"Saving automatically"_s : m_audio->message());
}

void RecordingViewModel::disappeared()
{
    // Set even when the road is already resolved, so that a start() still waiting ends at its next
    // check.
    m_startCancelled = true;
    if (!m_road->isResolved())
        m_road->preserveRecording();
}

void RecordingViewModel::requestLeave()
{
    // Finishing is tested first: a road can be finishing while it holds a pending recording, and
    // then the prompt must say that saving goes on. showsPendingActions uses the same precedence.
    if (m_road->isFinishing())
        setLeavePrompt(RecordingLeavePrompt::saving);
    else if (m_road->hasPendingRecording())
        setLeavePrompt(RecordingLeavePrompt::unsaved);
    else if (m_audio->isRecording())
        setLeavePrompt(RecordingLeavePrompt::recording);
    else {
        // Nothing is recorded yet. Resolving before the dismissal makes a waiting start() give up
        // and keeps disappeared() from preserving a recording that does not exist.
        m_road->resolve();
        emit dismiss();
    }
}

void RecordingViewModel::keepForLater()
{
    setLeavePrompt(std::nullopt);
    m_road->preserveRecording();
    emit dismiss();
}

void RecordingViewModel::deleteRecording()
{
    setLeavePrompt(std::nullopt);
    m_road->deleteRecording();
    emit dismiss();
}

void RecordingViewModel::dismissLeavePrompt()
{
    setLeavePrompt(std::nullopt);
}

void RecordingViewModel::togglePause()
{
    if (m_road->isFinishing())
        return;
    m_audio->togglePause();
}

void RecordingViewModel::accountChanged()
{
    // needsSignIn also reads the account, so its bindings are refreshed on every account change,
    // even when no save is to be repeated.
    emit stateChanged();
    // A save refused for want of an account goes again once the user has signed in.
    if (m_road->hasPendingRecording() && !m_road->isFinishing() && m_deps.account && m_deps.account->isSignedIn()) {
        setShowSignIn(false);
        m_road->startSave();
    }
}
