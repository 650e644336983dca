/*
 * Keeps the busy flag, the message and the read progress of a class page, and announces changes to
 * them. When the page becomes free, changed goes out first and then loadDue, if a load was put
 * off. Resetting, and beginning or ending a read, are silent, so the caller has to announce them.
 */
#include "classes/ClassSeriesWorkspaceActivity.h"

#include "backend/NativeCaptureError.h"

using namespace Qt::StringLiterals;

void ClassSeriesWorkspaceActivity::reset()
{
    // Work that noted round 4 now finds round 5, and current(4) is false.
    ++m_round;
    m_busy = false;
    m_loadWhenFree = false;
    m_message.clear();
    m_generating = false;
    m_savingActionID.reset();
}

void ClassSeriesWorkspaceActivity::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
    // An account change that came while busy reads the class once, now.
    if (!busy && m_loadWhenFree) {
        // Cleared before the signal, so a load it starts doesn't trigger loadDue again when that
        // load ends.
        m_loadWhenFree = false;
        emit loadDue();
    }
}

void ClassSeriesWorkspaceActivity::setMessage(const QString &message)
{
    if (message == m_message)
        return;
    m_message = message;
    emit changed();
}

void ClassSeriesWorkspaceActivity::fail(const std::exception_ptr &failure)
{
    fail(TovrinNativeCaptureAPI::sentenceFor(failure));
}

void ClassSeriesWorkspaceActivity::fail(const QString &sentence)
{
    // Set before the page is freed, so listeners to setBusy's signal already see the reason.
    m_message = sentence;
    setBusy(false);
    emit changed();
}

void ClassSeriesWorkspaceActivity::beginRead(const std::optional<QJsonObject> &action)
{
    m_generating = action && action->value(u"action"_s) == QJsonValue(u"generate"_s);
    m_savingActionID.reset();
    if (action && action->value(u"actionId"_s).isString())
        m_savingActionID = action->value(u"actionId"_s).toString();
}

void ClassSeriesWorkspaceActivity::endRead()
{
    m_generating = false;
    m_savingActionID.reset();
}

QString ClassSeriesWorkspaceActivity::statusText(bool hasClass) const
{
    if (!m_busy)
        return {};
    if (m_generating)
        return u"Building study material…"_s;
    if (!hasClass)
        return u"Syncing class…"_s;
    return u"Refreshing…"_s;
}

QString ClassSeriesWorkspaceActivity::bannerText(bool hasClass) const
{
    if (m_message.isEmpty())
        return {};
    return hasClass ? u"Showing the last saved copy. "_s + m_message : m_message;
}
