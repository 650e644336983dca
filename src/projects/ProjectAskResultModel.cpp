/*
 * Turns the result of one ask into texts and two row lists, and opens its links and files.
 * refresh() takes the ask from the store, or keeps the copy given to setAsk(), and rebuilds both
 * lists from it; the text getters read the same m_ask. Links pass through linkRow() both when
 * listed and when opened. m_opening marks the one download that may run at a time.
 */
#include "projects/ProjectAskResultModel.h"

#include "design/UrlOpener.h"
#include "platform/ReceivedFileOpener.h"
#include "backend/projects/ProjectAskAPI.h"
#include "backend/projects/ProjectAsksStore.h"

#include <QRegularExpression>

ProjectAskResultModel::ProjectAskResultModel(QObject *parent)
    : TeammateAskViewBase(parent),
      m_links([](const ProjectAskLinkRow &r) { return r.text; },
              {{"address", [](const ProjectAskLinkRow &r) { return QVariant(r.text); }},
               {"title", [](const ProjectAskLinkRow &r) { return QVariant(r.title); }}}),
      m_files([](const ProjectAskFileRow &r) { return r.path; },
              {{"path", [](const ProjectAskFileRow &r) { return QVariant(r.path); }},
               {"name", [](const ProjectAskFileRow &r) { return QVariant(r.name); }},
               {"sizeLabel", [](const ProjectAskFileRow &r) { return QVariant(r.sizeLabel); }}})
{
}

void ProjectAskResultModel::setAskId(const QString &id)
{
    if (m_askId == id)
        return;
    m_askId = id;
    notifyView();
}

void ProjectAskResultModel::setAsk(const ProjectAsk &ask)
{
    // Raised before notifyView(), or a refresh() there would replace the copy with the store's
    // version.
    m_frozen = true;
    m_askId = ask.id;
    m_ask = ask;
    notifyView();
}

std::optional<ProjectAskLinkRow> ProjectAskResultModel::linkRow(const QString &text)
{
    // Strict parsing makes malformed text invalid instead of repairing it. The row keeps the text
    // unchanged as its key, while the title drops the scheme and gains an arrow.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Received links open only on the web: http or https with a host.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return std::nullopt;
    static const QRegularExpression prefix(QStringLiteral("^https?://"));
    QString title = text;
    title.remove(prefix);
    return ProjectAskLinkRow{text, title + QStringLiteral(" \u2197"), url};
}

void ProjectAskResultModel::refresh()
{
    // An ask that is not found leaves m_ask empty, and both lists are then emptied below.
    if (!m_frozen)
        m_ask = lookUp(m_askId);
    QList<ProjectAskLinkRow> links;
    QList<ProjectAskFileRow> files;
    if (m_ask && m_ask->result) {
        for (const QString &text : m_ask->result->links) {
            // A text that linkRow() turns down is left out of the list without an error.
            if (const auto row = linkRow(text))
                links.append(*row);
        }
        for (const ProjectAskFile &file : m_ask->result->files)
            files.append({file.path, file.name, file.sizeLabel()});
    }
    m_links.setRecords(links);
    m_files.setRecords(files);
}

bool ProjectAskResultModel::hasResult() const
{
    // The getters test this before they reach into m_ask->result, which may be absent even when
    // the ask is known.
    return m_ask && m_ask->result;
}

QString ProjectAskResultModel::summary() const
{
    return hasResult() ? m_ask->result->summary : QString();
}

QStringList ProjectAskResultModel::changes() const
{
    return hasResult() ? m_ask->result->changes : QStringList();
}

QString ProjectAskResultModel::nextMove() const
{
    return hasResult() ? m_ask->result->nextMove : QString();
}

QString ProjectAskResultModel::ownerSuffix() const
{
    if (!hasResult() || !m_ask->result->nextOwner)
        return {};
    const ProjectAskPerson &owner = *m_ask->result->nextOwner;
    return QStringLiteral(" \u00b7 ") + (owner.id == viewerId() ? QStringLiteral("You") : owner.name);
}

QString ProjectAskResultModel::stillNeeded() const
{
    if (!hasResult())
        return {};
    const ProjectAskResult &r = *m_ask->result;
    // A leftover question is hidden once the result is resolved; an open result without a question
    // shows nothing either.
    if (r.resolution == QLatin1String("resolved") || r.remainingQuestion.isEmpty())
        return {};
    return QStringLiteral("Still needed: ") + r.remainingQuestion;
}

bool ProjectAskResultModel::openLink(const QString &text)
{
    // Checked again because the text comes from the caller, not from a row; a rejected text
    // returns false and never reaches the opener.
    const auto row = linkRow(text);
    return row && UrlOpener::open(row->url);
}

void ProjectAskResultModel::openFile(const QString &path)
{
    if (!m_opening.isEmpty() || !hasResult() || !m_asks)
        return;
    // Only a path listed in the current result can be downloaded; an unknown one changes nothing.
    std::optional<ProjectAskFile> file;
    for (const ProjectAskFile &f : m_ask->result->files) {
        if (f.path == path) {
            file = f;
            break;
        }
    }
    if (!file)
        return;
    // Set before the download starts, so further calls return early until one of the two callbacks
    // clears it.
    m_opening = path;
    m_openError.clear();
    emit openingChanged();

    m_asks->download(
        *file, this,
        [this](const QString &local) {
            // The desktop's answer is not shown; a file that could run opens its folder instead.
            ReceivedFileOpener::open(local, ProjectAskAPI::isLaunchable(local));
            m_opening.clear();
            emit openingChanged();
        },
        [this](const QString &message) {
            m_opening.clear();
            m_openError = message;
            emit openingChanged();
        });
}
