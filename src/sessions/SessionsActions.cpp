// The sessions page's action sheet: a session's menu, renaming and sharing it, deleting it or
// removing it from the list, and the confirmation.
#include "sessions/SessionsViewModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeCaptureError.h"
#include "backend/sessions/TovrinNativeCaptureAPISessions.h"
#include "backend/stores/NativeSessionStore.h"
#include "platform/Tasks.h"
#include "sessions/MacSessionDelete.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

// ---- Session actions -----------------------------------------------------------------------

QString SessionsViewModel::actionMetaText() const
{
    // With no session on the sheet the text is empty; "Recent" stands in only for a session whose
    // own meta text is empty.
    if (!m_actionSession)
        return {};
    const QString meta = m_actionSession->metaText();
    return meta.isEmpty() ? u"Recent"_s : meta;
}

void SessionsViewModel::setRenameTitle(const QString &title)
{
    // Writing the same text back emits nothing, so a field bound both ways settles after one
    // round.
    if (m_renameTitle == title)
        return;
    m_renameTitle = title;
    emit actionChanged();
}

void SessionsViewModel::setShareEmail(const QString &email)
{
    if (m_shareEmail == email)
        return;
    m_shareEmail = email;
    emit actionChanged();
}

void SessionsViewModel::setActionMessage(const QString &message)
{
    // Emits even when the text is unchanged, because callers set other fields just before and
    // count on this signal to publish them, as renameActionSession() does with the busy flag.
    m_actionMessage = message;
    emit actionChanged();
}

void SessionsViewModel::setBusy(bool busy)
{
    m_isSessionActionBusy = busy;
    emit actionChanged();
}

void SessionsViewModel::presentSessionActions(const QString &id)
{
    // Looks through all entries, whatever the filter or search hides. An id that is not listed
    // leaves the sheet as it was.
    for (const Entry &e : std::as_const(m_entries)) {
        if (e.row->id == id) {
            presentSessionActions(*e.row);
            return;
        }
    }
}

void SessionsViewModel::presentSessionActions(const SessionRowData &row)
{
    // The sheet keeps its own copy of the row, so a rebuild of the list does not change it.
    m_actionSession = row;
    m_actionMode = SessionActionMode::Menu;
    // An untitled record's field starts empty, not with the row's stand-in title.
    m_renameTitle = row.nativeSession ? row.nativeSession->title : row.title;
    m_shareEmail.clear();
    m_actionMessage = canManage(row) ? QString() : QString::fromLatin1(sharedNotice);
    m_isSessionActionBusy = false;
    emit actionChanged();
}

void SessionsViewModel::closeSessionActions()
{
    // A running action keeps the sheet open. Its own code closes the sheet through
    // closeSessionActionsAfterMutation(), which skips this test because the busy flag is still set
    // then.
    if (m_isSessionActionBusy)
        return;
    closeSessionActionsAfterMutation();
}

void SessionsViewModel::closeSessionActionsAfterMutation()
{
    m_actionSession.reset();
    m_actionMode = SessionActionMode::Menu;
    m_renameTitle.clear();
    m_shareEmail.clear();
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::showRename()
{
    if (m_isSessionActionBusy || !canManageAction())
        return;
    m_actionMode = SessionActionMode::Rename;
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::showShare()
{
    if (m_isSessionActionBusy || !canManageAction())
        return;
    m_actionMode = SessionActionMode::Share;
    m_actionMessage.clear();
    emit actionChanged();
}

void SessionsViewModel::requestDelete()
{
    // Either right is enough here: the owner deletes and a recipient leaves the share. Renaming
    // and sharing need the owner's right alone.
    if (m_isSessionActionBusy || !m_actionSession || !(canManageAction() || canRemoveAction()))
        return;
    m_pendingDeleteSession = m_actionSession;
    emit actionChanged();
}

void SessionsViewModel::cancelDelete()
{
    if (!m_pendingDeleteSession)
        return;
    m_pendingDeleteSession.reset();
    emit actionChanged();
}

void SessionsViewModel::confirmDelete()
{
    // Copied before the reset below, since the task still needs the row. The reset comes before
    // the launch, so a second confirmation finds nothing pending and returns.
    const std::optional<SessionRowData> row = m_pendingDeleteSession;
    if (!row)
        return;
    m_pendingDeleteSession.reset();
    emit actionChanged();
    Tasks::launch(deleteSession(row), this);
}

QString SessionsViewModel::pendingDeleteTitle() const
{
    // The title, message and button ask the same question of the same row, so they agree. With
    // nothing pending all three give the "remove" wording.
    return canManage(m_pendingDeleteSession) ? u"Delete session?"_s : u"Remove from my list?"_s;
}

QString SessionsViewModel::pendingDeleteMessage() const
{
    return canManage(m_pendingDeleteSession)
        ? u"This removes the session from your account and the web app. Shared copies will lose access."_s
        : u"It stays with its owner. It leaves your list on every device, and you would need a new share to see it again."_s;
}

QString SessionsViewModel::pendingDeleteButton() const
{
    return canManage(m_pendingDeleteSession) ? u"Delete"_s : u"Remove"_s;
}

void SessionsViewModel::submitRename()
{
    if (m_isSessionActionBusy)
        return;
    Tasks::launch(renameActionSession(), this);
}

void SessionsViewModel::submitShare()
{
    if (m_isSessionActionBusy)
        return;
    Tasks::launch(shareActionSession(), this);
}

QCoro::Task<> SessionsViewModel::renameActionSession()
{
    // Copies, because the members can change while the request is out.
    const std::optional<SessionRowData> row = m_actionSession;
    const std::optional<NativeSessionRecord> found = record(row);
    if (!row || !found || !canManage(row)) {
        setActionMessage(u"Only the owner can rename this session."_s);
        co_return;
    }
    // The Unicode option lets \s match spaces such as the no-break space as well. "  Team \n sync
    // " becomes " Team sync " and then, trimmed, "Team sync".
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    const QString title = QString(m_renameTitle).replace(spaces, u" "_s).trimmed();
    if (title.isEmpty()) {
        setActionMessage(u"Add a session title first."_s);
        co_return;
    }
    // Set without a signal of its own; the message call below publishes both together.
    m_isSessionActionBusy = true;
    setActionMessage(u"Renaming session..."_s);
    Tasks::Guard guard(this);
    const auto renamed = co_await guard(Tasks::attempt(m_deps.renameSession(found->id, title)));
    if (!renamed) {
        // The mode and the typed title stay as they are, so the user can try again. setBusy()
        // sends the one signal for the message and the flag.
        m_actionMessage = TovrinNativeCaptureAPI::friendly(renamed.error);
        setBusy(false);
        co_return;
    }
    const NativeSessionRecord &updated = *renamed.value;
    // Checked after the wait: the user may have signed out meanwhile, and the record then stays
    // out of the store.
    if (signedIn() && m_deps.sessions)
        m_deps.sessions->upsert(updated);
    setCaptureStatusText(u"Session renamed."_s);
    // Built from the record the call returned, so the sheet shows the title as saved rather than
    // as typed.
    m_actionSession = updated.rowData(now());
    m_actionMode = SessionActionMode::Menu;
    m_renameTitle = updated.title;
    setActionMessage(u"Renamed. Web will show the same title after refresh."_s);
    if (m_deps.sessions)
        co_await guard(m_deps.sessions->reloadForAccount(true));
    // The flag holds through the reload, so no other rename or share starts before the list is
    // fresh.
    setBusy(false);
}

QCoro::Task<> SessionsViewModel::shareActionSession()
{
    const std::optional<SessionRowData> row = m_actionSession;
    const std::optional<NativeSessionRecord> found = record(row);
    if (!row || !found || !canManage(row)) {
        setActionMessage(u"Only the owner can share this session."_s);
        co_return;
    }
    // Trimmed and lowered before the test, so a field with only white space counts as empty.
    const QString email = m_shareEmail.trimmed().toLower();
    if (email.isEmpty()) {
        setActionMessage(u"Enter an email address."_s);
        co_return;
    }
    m_isSessionActionBusy = true;
    setActionMessage(u"Sharing..."_s);
    Tasks::Guard guard(this);
    const auto shared = co_await guard(Tasks::attempt(m_deps.shareSession(*found, email)));
    if (!shared) {
        m_actionMessage = TovrinNativeCaptureAPI::friendly(shared.error);
        setBusy(false);
        co_return;
    }
    // The success text comes from the share call itself and goes both to the page's status and to
    // the sheet.
    const QString notice = *shared.value;
    setCaptureStatusText(notice);
    m_actionMode = SessionActionMode::Menu;
    m_shareEmail.clear();
    setActionMessage(notice);
    if (m_deps.sessions)
        co_await guard(m_deps.sessions->reloadForAccount(true));
    setBusy(false);
}

QCoro::Task<> SessionsViewModel::deleteSession(std::optional<SessionRowData> row)
{
    const std::optional<NativeSessionRecord> found = record(row);
    if (!row || !found || !m_deps.sessionDelete)
        co_return;
    Tasks::Guard guard(this);
    // The right is worked out again when the task starts, and it picks the call: the owner deletes
    // the session for everyone, anyone else only leaves the share.
    if (canManage(row)) {
        m_isSessionActionBusy = true;
        setActionMessage(u"Deleting session..."_s);
        const std::optional<QString> failure = co_await guard(m_deps.sessionDelete->perform(*found));
        // A value here is the error text to show; an empty optional means the call succeeded.
        if (failure) {
            setActionMessage(*failure);
        } else {
            setCaptureStatusText(u"Session deleted."_s);
            closeSessionActionsAfterMutation();
        }
    } else {
        setBusy(true);
        const std::optional<QString> failure = co_await guard(m_deps.sessionDelete->leaveShare(*found));
        if (failure)
            setActionMessage(*failure);
        else
            closeSessionActionsAfterMutation();
    }
    // Reached after success and failure alike, so the sheet can be used or closed again.
    setBusy(false);
}
