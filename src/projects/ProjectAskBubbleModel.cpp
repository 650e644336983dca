/*
 * Turns one ask into the texts and flags of its bubble and runs the viewer's actions on it.
 * refresh() copies the ask into m_ask, and the getters compute their values from that copy and the
 * viewer's id on each call, so nothing derived is cached. The actions go through m_asks: a flag is
 * raised before the request and lowered in both its success and its failure callback. The three
 * flags, the notice and the error share one signal, stateChanged.
 */
#include "projects/ProjectAskBubbleModel.h"

#include "backend/AccountSession.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"

ProjectAskBubbleModel::ProjectAskBubbleModel(QObject *parent) : TeammateAskViewBase(parent) {}

void ProjectAskBubbleModel::setAskId(const QString &id)
{
    if (m_askId == id)
        return;
    m_askId = id;
    notifyView();
}

void ProjectAskBubbleModel::refresh()
{
    m_ask = lookUp(m_askId);
}

// The order of the tests decides. A draft counts as Draft only for its requester; for another
// viewer the same ask falls through to the status test and reads Waiting unless its status is
// "completed".
ProjectAskBubbleModel::Section ProjectAskBubbleModel::section() const
{
    if (!m_ask)
        return Section::None;
    if (m_ask->draft && m_ask->requesterId == viewerId())
        return Section::Draft;
    if (m_ask->status == QLatin1String("completed"))
        return Section::Answered;
    return Section::Waiting;
}

// m_ask is read unchecked in two cases because section() returns Answered or Waiting only when an
// ask is present.
QString ProjectAskBubbleModel::pillLabel() const
{
    switch (section()) {
    case Section::Draft:
        return QStringLiteral("Draft");
    case Section::Answered:
        return m_ask->to.name + QStringLiteral(" replied");
    case Section::Waiting:
        return QStringLiteral("Waiting on ") + m_ask->to.name;
    case Section::None:
        break;
    }
    return {};
}

QString ProjectAskBubbleModel::pillTone() const
{
    switch (section()) {
    case Section::Draft:
        return QStringLiteral("draft");
    case Section::Answered:
        return QStringLiteral("answered");
    case Section::Waiting:
    case Section::None:
        break;
    }
    return QStringLiteral("waiting");
}

// The lead follows section(), not the raw draft flag, so a draft seen by someone other than its
// requester starts with "Asked ".
QString ProjectAskBubbleModel::requestLine() const
{
    if (!m_ask)
        return {};
    const QString lead = section() == Section::Draft ? QStringLiteral("To ") : QStringLiteral("Asked ");
    return lead + m_ask->to.name + QStringLiteral(": ") + m_ask->request;
}

QString ProjectAskBubbleModel::deliverableLine() const
{
    if (!m_ask || m_ask->deliverable.isEmpty())
        return {};
    return QStringLiteral("Please share: ") + m_ask->deliverable;
}

// Only the last entry of passedBy is named, however many times the ask was handed on.
QString ProjectAskBubbleModel::passedLine() const
{
    if (!m_ask || m_ask->passedBy.isEmpty())
        return {};
    return m_ask->passedBy.constLast().name + QStringLiteral(" passed it on.");
}

bool ProjectAskBubbleModel::viewerTakesPart() const
{
    if (!m_ask)
        return false;
    const QString viewer = viewerId();
    return viewer == m_ask->requesterId || viewer == m_ask->recipientId;
}

bool ProjectAskBubbleModel::viewerAsked() const
{
    return m_ask && m_ask->requesterId == viewerId();
}

// The stored flag for whoever looks, unlike Section::Draft, which also requires the viewer to be
// the requester.
bool ProjectAskBubbleModel::isDraft() const
{
    return m_ask && m_ask->draft;
}

bool ProjectAskBubbleModel::pinned() const
{
    return m_ask && m_ask->pinned;
}

QString ProjectAskBubbleModel::recipientName() const
{
    return m_ask ? m_ask->to.name : QString();
}

// A follow-up needs a result that is not "resolved", a question left over and a next owner other
// than the viewer, so nobody is invited to ask themselves.
bool ProjectAskBubbleModel::followUpOffered() const
{
    if (!m_ask || !m_ask->result)
        return false;
    const ProjectAskResult &r = *m_ask->result;
    return r.resolution != QLatin1String("resolved") && !r.remainingQuestion.isEmpty() && r.nextOwner
        && r.nextOwner->id != viewerId();
}

// followUpOffered() has established that the result and its next owner exist, so both are read
// directly. The title also requires the Answered section; followUpText() does not, so the text can
// be filled while the title is empty.
QString ProjectAskBubbleModel::followUpTitle() const
{
    if (section() != Section::Answered || !followUpOffered())
        return {};
    return QStringLiteral("Ask ") + m_ask->result->nextOwner->name;
}

QString ProjectAskBubbleModel::followUpText() const
{
    if (!followUpOffered())
        return {};
    const ProjectAskResult &r = *m_ask->result;
    return QStringLiteral("@") + r.nextOwner->name + QLatin1Char(' ') + r.remainingQuestion;
}

void ProjectAskBubbleModel::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit stateChanged();
}

// Emits even when no flag changed. Callers rely on that: they write m_error or m_notice first and
// let this one signal announce everything.
void ProjectAskBubbleModel::setState(bool busy, bool pinning, bool sending)
{
    m_busy = busy;
    m_pinning = pinning;
    m_sending = sending;
    emit stateChanged();
}

void ProjectAskBubbleModel::send()
{
    // m_sending refuses a second send while the first is still running.
    if (m_sending || !m_ask || !m_asks)
        return;
    m_error.clear();
    m_notice.clear();
    setState(m_busy, m_pinning, true);
    m_asks->perform(
        project(), {ProjectAskAPI::simpleBody(QStringLiteral("send"), m_ask->id)}, this,
        [this](const ProjectAsk &sent) {
            m_notice = QStringLiteral("Sent to ") + sent.to.name + QLatin1Char('.');
            setState(m_busy, m_pinning, false);
        },
        [this](const QString &message) {
            m_error = message;
            setState(m_busy, m_pinning, false);
        });
}

void ProjectAskBubbleModel::withdraw()
{
    if (!m_ask || !m_asks)
        return;
    m_error.clear();
    // The other two flags are passed through unchanged. The callbacks read them when they run, not
    // when the action starts, so a pin or send that began or ended meanwhile keeps its own state.
    setState(true, m_pinning, m_sending);
    m_asks->perform(
        project(), {ProjectAskAPI::simpleBody(QStringLiteral("withdraw"), m_ask->id)}, this,
        [this](const ProjectAsk &) { setState(false, m_pinning, m_sending); },
        [this](const QString &message) {
            m_error = message;
            setState(false, m_pinning, m_sending);
        });
}

void ProjectAskBubbleModel::togglePin()
{
    if (m_pinning || !m_ask || !m_asks)
        return;
    m_error.clear();
    setState(m_busy, true, m_sending);
    // Asks for the opposite of the current copy's flag. m_ask is not altered here; pinned()
    // follows once refresh() has fetched the ask again.
    m_asks->pin(
        !m_ask->pinned, *m_ask, project(), this, [this]() { setState(m_busy, false, m_sending); },
        [this](const QString &message) {
            m_error = message;
            setState(m_busy, false, m_sending);
        });
}
