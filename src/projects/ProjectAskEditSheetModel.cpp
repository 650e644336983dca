/*
 * Holds an editable copy of an ask's fields beside the ask as opened, and sends the difference to
 * the store. open() fills both, either directly or from refresh(); the setters then touch only the
 * fields, and changed() compares the two. Each operation passes through start() and finish():
 * m_busy is set before the store is called and cleared by its callback, which keeps a second
 * operation out meanwhile. Success of save, withdraw or send emits dismiss(), whereas a rewrite
 * just replaces the texts and leaves the sheet open.
 */
#include "projects/ProjectAskEditSheetModel.h"

#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"

#include <algorithm>

ProjectAskEditSheetModel::ProjectAskEditSheetModel(QObject *parent) : TeammateAskViewBase(parent) {}

void ProjectAskEditSheetModel::setAskId(const QString &id)
{
    if (m_askId == id)
        return;
    m_askId = id;
    m_ask.reset();
    notifyView();
}

void ProjectAskEditSheetModel::setWithMembers(bool on)
{
    if (m_withMembers == on)
        return;
    m_withMembers = on;
    // Before an ask is held the flag is only stored; refresh() reads it when it passes the members
    // to open().
    if (m_ask)
        m_members = on ? askableMembers() : QList<ProjectAskMember>();
    rebuildChoices();
    notifyView();
}

void ProjectAskEditSheetModel::open(const ProjectAsk &ask, const QList<ProjectAskMember> &members)
{
    m_askId = ask.id;
    m_ask = ask;
    m_members = members;
    m_request = ask.request;
    m_deliverable = ask.deliverable;
    // Needs m_ask and m_members set above, since currentId() reads both. rebuildChoices() in turn
    // needs the recipient set here.
    m_recipientId = currentId();
    m_busy = Action::None;
    m_error.clear();
    rebuildChoices();
    emit fieldsChanged();
    notifyView();
}

void ProjectAskEditSheetModel::refresh()
{
    // The ask is read once, when the sheet opens; later store changes do not move the fields.
    if (m_ask || m_askId.isEmpty())
        return;
    const auto ask = lookUp(m_askId);
    // Nothing is stored when the lookup fails, so the next refresh() tries again.
    if (!ask)
        return;
    open(*ask, m_withMembers ? askableMembers() : QList<ProjectAskMember>());
}

QString ProjectAskEditSheetModel::currentId() const
{
    return m_ask ? ProjectAskMember::currentId(*m_ask, m_members) : QString();
}

// Offers the members other than the user. If the chosen recipient is not among them but is the
// ask's own addressee, that person is put first, so the selection has a row to show. With an empty
// member list, as when withMembers is false, the addressee becomes the single choice.
void ProjectAskEditSheetModel::rebuildChoices()
{
    QList<ProjectAskMember> list;
    for (const ProjectAskMember &m : m_members) {
        if (!m.isYou)
            list.append(m);
    }
    const bool offered = std::any_of(list.cbegin(), list.cend(),
                                     [this](const ProjectAskMember &m) { return m.id() == m_recipientId; });
    if (m_ask && !offered) {
        ProjectAskMember addressed;
        addressed.name = m_ask->to.name;
        addressed.email = m_ask->to.email;
        addressed.isYou = false;
        // The ids must agree: an addressee who is not the chosen recipient gets no extra row.
        if (addressed.id() == m_recipientId)
            list.prepend(addressed);
    }
    m_choices.setRecords(list);
}

std::optional<ProjectAskMember> ProjectAskEditSheetModel::chosen() const
{
    for (const ProjectAskMember &m : m_choices.records()) {
        if (m.id() == m_recipientId)
            return m;
    }
    // Reached when the selected id matches no row, for example before an ask is opened.
    return std::nullopt;
}

bool ProjectAskEditSheetModel::isDraft() const
{
    return m_ask && m_ask->draft;
}

QString ProjectAskEditSheetModel::requestTitle() const
{
    if (!m_ask || m_ask->draft)
        return QStringLiteral("Request");
    return QStringLiteral("Request to ") + m_ask->to.name;
}

QString ProjectAskEditSheetModel::sourcesLine() const
{
    return m_ask ? m_ask->sourcesLine() : QString();
}

QString ProjectAskEditSheetModel::noteLine() const
{
    return QStringLiteral("Your note: ") + (m_ask ? m_ask->ask : QString());
}

void ProjectAskEditSheetModel::setRequest(const QString &text)
{
    if (m_request == text)
        return;
    m_request = text;
    emit fieldsChanged();
}

void ProjectAskEditSheetModel::setDeliverable(const QString &text)
{
    if (m_deliverable == text)
        return;
    m_deliverable = text;
    emit fieldsChanged();
}

void ProjectAskEditSheetModel::setRecipientId(const QString &id)
{
    if (m_recipientId == id)
        return;
    m_recipientId = id;
    // The extra addressee row depends on m_recipientId, so the list has to follow each new choice:
    // picking a listed member drops that row, and picking the addressee again restores it.
    rebuildChoices();
    emit fieldsChanged();
}

QString ProjectAskEditSheetModel::recipientName() const
{
    if (const auto member = chosen())
        return member->name;
    return m_ask ? m_ask->to.name : QString();
}

bool ProjectAskEditSheetModel::changed() const
{
    if (!m_ask)
        return false;
    // Only the edited texts are trimmed. With a stored request of "Send notes", typing "Send notes
    // " counts as no change, while "Send the notes" does.
    return m_request.trimmed() != m_ask->request || m_deliverable.trimmed() != m_ask->deliverable
        || m_recipientId != currentId();
}

bool ProjectAskEditSheetModel::canSave() const
{
    // Saving needs a real change; canSend() leaves that condition out, because an untouched draft
    // can still be sent.
    return m_ask && changed() && !m_request.trimmed().isEmpty() && m_busy == Action::None;
}

bool ProjectAskEditSheetModel::canSend() const
{
    return m_ask && !m_request.trimmed().isEmpty() && m_busy == Action::None;
}

QJsonObject ProjectAskEditSheetModel::editBody(const QString &action) const
{
    std::optional<ProjectAskMember> recipient;
    // For an ask already sent, the recipient stays unset whatever m_recipientId holds. For a
    // draft, chosen() supplies the whole member, not just the id.
    if (m_ask && m_ask->draft && m_recipientId != currentId())
        recipient = chosen();
    return ProjectAskAPI::editBody(action, m_ask ? m_ask->id : QString(), m_request, m_deliverable, recipient);
}

void ProjectAskEditSheetModel::start(Action action)
{
    m_busy = action;
    m_error.clear();
    emit fieldsChanged();
}

void ProjectAskEditSheetModel::finish(const QString &error)
{
    m_error = error;
    m_busy = Action::None;
    emit fieldsChanged();
}

void ProjectAskEditSheetModel::run(Action action, const QJsonObject &body)
{
    if (m_busy != Action::None || !m_ask || !m_asks)
        return;
    // Set before perform(), so that even a callback arriving at once finds the busy state to
    // clear.
    start(action);
    QPointer<ProjectAskEditSheetModel> self(this);
    m_asks->perform(
        project(), {body}, this,
        [self](const ProjectAsk &) {
            // m_busy is still set during this signal, so a handler that calls save() again is
            // turned away.
            emit self->dismiss();
            // A handler of dismiss() may delete this model; the QPointer is then null and finish()
            // must be skipped.
            if (self)
                self->finish({});
        },
        [this](const QString &message) { finish(message); });
}

void ProjectAskEditSheetModel::save()
{
    if (!canSave())
        return;
    run(Action::Edit, editBody());
}

void ProjectAskEditSheetModel::withdraw()
{
    // The id is read before run() makes its own check, so a missing ask has to be caught here.
    if (!m_ask)
        return;
    run(Action::Withdraw, ProjectAskAPI::simpleBody(QStringLiteral("withdraw"), m_ask->id));
}

void ProjectAskEditSheetModel::sendDraft()
{
    if (m_busy != Action::None || !m_ask || !m_asks || m_request.trimmed().isEmpty())
        return;
    // A changed draft is saved first; nothing is sent when the save fails.
    QList<QJsonObject> bodies;
    // A changed draft gives the list [edit, send], an unchanged one just [send]. The order
    // matters, as the send body carries only the ask's id and none of the edited fields.
    if (changed())
        bodies.append(editBody());
    bodies.append(ProjectAskAPI::simpleBody(QStringLiteral("send"), m_ask->id));
    start(Action::Send);
    QPointer<ProjectAskEditSheetModel> self(this);
    m_asks->perform(
        project(), bodies, this,
        [self](const ProjectAsk &sent) {
            emit self->dismiss();
            // Checked before each use, because the handlers of both dismiss() and done() may
            // delete the model.
            if (self)
                emit self->done(QStringLiteral("Sent to ") + sent.to.name + QLatin1Char('.'));
            if (self)
                self->finish({});
        },
        [this](const QString &message) { finish(message); });
}

void ProjectAskEditSheetModel::rewrite()
{
    if (m_busy != Action::None || !m_ask || !m_asks || m_request.trimmed().isEmpty())
        return;
    // Built from the current fields, including edits not yet saved.
    const QJsonObject body = editBody(QStringLiteral("rewrite"));
    start(Action::Rewrite);
    m_asks->requestRewrite(
        project(), body, this,
        [this](const ProjectAskAPI::Rewrite &suggestion) {
            // m_ask keeps the opened texts, so a suggestion that differs from them makes changed()
            // true and can then be saved. Both fields are assigned before finish(), whose single
            // fieldsChanged() covers texts and busy state together. A failed rewrite leaves the
            // user's texts alone.
            m_request = suggestion.request;
            m_deliverable = suggestion.deliverable;
            finish({});
        },
        [this](const QString &message) { finish(message); });
}
