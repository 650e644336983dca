#include "classes/ClassLectureTranscriptModel.h"

#include "backend/stores/NativeSessionStore.h"
#include "classes/ClassSeriesWorkspaceModel.h"
#include "transcript/SessionPlaybackCoordinator.h"

namespace {

// A replaced card may still be on screen until the view lets go of it this turn.
void dropCard(TranscriptCardModel *card)
{
    if (card)
        card->deleteLater();
}

} // namespace

ClassLectureTranscriptModel::ClassLectureTranscriptModel(ClassSeriesWorkspaceModel *page, Dependencies deps,
                                                         QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_deps(std::move(deps))
    , m_playback(std::make_unique<SessionPlaybackCoordinator>())
    , m_card(nullptr, &dropCard)
{
    if (m_page) {
        connect(m_page, &ClassSeriesWorkspaceModel::changed, this, &ClassLectureTranscriptModel::follow);
        connect(m_page, &ClassSeriesWorkspaceModel::playbackStopRequested, m_playback.get(),
                &SessionPlaybackCoordinator::stop);
    }
    follow();
}

ClassLectureTranscriptModel::~ClassLectureTranscriptModel() = default;

std::optional<NativeSessionRecord> ClassLectureTranscriptModel::record() const
{
    const NativeClassLecture *lecture = m_page ? m_page->focus()->lecture() : nullptr;
    if (!lecture)
        return std::nullopt;
    if (m_deps.sessions)
        if (const NativeSessionRecord *record = m_deps.sessions->session(lecture->record.id))
            return *record;
    return lecture->record;
}

void ClassLectureTranscriptModel::follow()
{
    const std::optional<NativeSessionRecord> current = record();
    const QString id = current ? current->id : QString();
    if (id != m_sessionId || (!m_card && current)) {
        m_sessionId = id;
        m_lastRecord = current;
        // The old card outlives this change, so its view goes first.
        const auto old = std::move(m_card);
        m_card = {nullptr, &dropCard};
        if (current) {
            TranscriptCardModel::Dependencies deps;
            // The card goes a turn after this object: it then sees no record.
            deps.record = [self = QPointer(this)] {
                return self ? self->record() : std::optional<NativeSessionRecord>();
            };
            deps.playback = m_playback.get();
            deps.account = m_deps.account;
            deps.sessions = m_deps.sessions;
            deps.saveSpeakerNames = m_deps.saveSpeakerNames;
            deps.buildOffThread = true;
            m_card.reset(new TranscriptCardModel(std::move(deps)));
        }
        emit cardChanged();
    } else if (current != m_lastRecord) {
        m_lastRecord = current;
        if (m_card)
            m_card->refresh();
    }
    if (!m_card || !m_page)
        return;
    // A time link counts only for the lecture it was made for.
    const std::optional<TranscriptJump> &jump = m_page->focus()->transcriptJump();
    m_card->setJump(jump && jump->sessionId == m_sessionId ? jump : std::nullopt);
    m_card->setSourceQuery(m_page->focus()->sourceQuery());
}
