/*
 * Keeps a copy of one ask and derives the sheet's texts from it. The copy comes from setAsk(), or
 * from refresh(), which looks m_askId up while no copy is held; setAskId() drops the copy so that
 * the new id can be looked up. The answer is handed to m_result, which also gets the context and
 * project id whenever the base class reports changed dependencies.
 */
#include "projects/ProjectAskDetailSheetModel.h"


ProjectAskDetailSheetModel::ProjectAskDetailSheetModel(QObject *parent) : TeammateAskViewBase(parent)
{
    connect(this, &TeammateAskViewBase::dependenciesChanged, this, [this]() {
        m_result.setContext(m_context);
        m_result.setProjectId(m_projectId);
    });
}

void ProjectAskDetailSheetModel::setAskId(const QString &id)
{
    if (m_askId == id)
        return;
    m_askId = id;
    m_ask.reset();
    notifyView();
}

void ProjectAskDetailSheetModel::setAsk(const ProjectAsk &ask)
{
    m_askId = ask.id;
    m_ask = ask;
    m_result.setAsk(ask);
    notifyView();
}

void ProjectAskDetailSheetModel::refresh()
{
    // Read once: the sheet shows the ask as it was when opened.
    if (!m_ask) {
        // A failed lookup leaves m_ask empty, so a later refresh() tries again.
        m_ask = lookUp(m_askId);
        if (m_ask)
            m_result.setAsk(*m_ask);
    }
}

QString ProjectAskDetailSheetModel::title() const
{
    return m_ask ? m_ask->title : QString();
}

QString ProjectAskDetailSheetModel::headerLine() const
{
    if (!m_ask)
        return {};
    const QString viewer = viewerId();
    const QString sender = m_ask->from.id == viewer ? QStringLiteral("You") : m_ask->from.name;
    const QString addressee = m_ask->to.id == viewer ? QStringLiteral("you") : m_ask->to.name;
    return sender + QStringLiteral(" asked ") + addressee;
}

QString ProjectAskDetailSheetModel::request() const
{
    return m_ask ? m_ask->request : QString();
}

bool ProjectAskDetailSheetModel::hasResult() const
{
    return m_ask && m_ask->result;
}

QString ProjectAskDetailSheetModel::replyHeading() const
{
    if (!hasResult())
        return {};
    // hasResult() is false without an ask, so m_ask can be dereferenced here.
    return m_ask->to.id == viewerId() ? QStringLiteral("Your reply") : m_ask->to.name + QStringLiteral(" replied");
}
