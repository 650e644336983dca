/*
 * Drives the embedded tutor page: it builds the page's address, gets the account token, creates
 * the web coordinator and tracks whether the page is loading or has failed. start() fetches a
 * token, and the first one to arrive builds the coordinator; later ones are handed to the running
 * coordinator without a rebuild. A single-shot timer bounds the wait for a load. tryAgain()
 * replaces the coordinator and begins anew with the token already held.
 */
#include "tutor/MacTutorPageModel.h"

#include "backend/AccountSession.h"
#include "backend/NativeBackendConfiguration.h"
#include "design/UrlOpener.h"
#include "platform/AudioCapture.h"
#include "platform/Tasks.h"
#include "recorder/TutorMicrophone.h"

#include <QCoreApplication>
#include <QThreadPool>

using namespace Qt::StringLiterals;

MacTutorPageModel::Dependencies MacTutorPageModel::Dependencies::standard(AccountSession *account)
{
    Dependencies deps;
    deps.account = account;
    deps.baseURL = [] { return NativeBackendConfiguration::baseURL(); };
    deps.webViewSource = QUrl(u"qrc:/Tovrin/Tutor/resources/TutorWebHost.qml"_s);
    deps.web.account = account;
    deps.web.makeMicrophone = [] { return std::make_unique<TutorMicrophone>(); };
    // The microphone may be used when the sound server has an input; asked off the main thread,
    // answered on it.
    deps.web.askMicrophone = [](std::function<void(bool)> answer) {
        QThreadPool::globalInstance()->start([answer = std::move(answer)] {
            const bool available = AudioBackend::shared().microphoneAvailable();
            // Going through the application object brings the answer to its thread, whichever pool
            // thread asked.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [answer, available] { answer(available); },
                                      Qt::QueuedConnection);
        });
    };
    deps.web.openExternally = [](const QUrl &url) { UrlOpener::open(url); };
    return deps;
}

MacTutorPageModel::MacTutorPageModel(Dependencies deps, std::optional<QString> sessionID,
                                     std::optional<TutorStudyRequest> study, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_sessionID(std::move(sessionID))
    , m_study(std::move(study))
{
    m_loadTimer.setSingleShot(true);
    // Reads m_deps, as the parameter has been moved from by now.
    m_loadTimer.setInterval(m_deps.loadTimeout);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        if (!m_loading)
            return;
        if (m_coordinator)
            m_coordinator->stopLoading();
        setState(false, true);
    });
}

MacTutorPageModel::~MacTutorPageModel()
{
    // Runs while the coordinator still exists; as a child of this object it is deleted later, in
    // the QObject destructor.
    if (m_coordinator)
        m_coordinator->teardown();
}

QUrl MacTutorPageModel::pageURL(const QUrl &base, const std::optional<QString> &sessionID,
                                const std::optional<TutorStudyRequest> &study)
{
    const QUrl page = NativeBackendConfiguration::join(base, u"tutor-embed.html"_s);
    QList<std::pair<QString, QString>> items;
    // A session takes precedence over a study request; with neither, the address has no query.
    if (sessionID)
        items = {{u"session"_s, *sessionID}};
    else if (study)
        items = study->queryItems();
    else
        return page;
    // Every value encoded here: a "+" left as it is would read as a space.
    QStringList parts;
    for (const auto &[name, value] : items)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    QUrl url = page;
    // StrictMode takes the query as already encoded. A value "a+b & c" was turned into
    // "a%2Bb%20%26%20c" above, so its "&" can't start another parameter.
    url.setQuery(parts.join(u'&'), QUrl::StrictMode);
    return url.isValid() ? url : page;
}

QUrl MacTutorPageModel::pageURL() const
{
    const QUrl base = m_deps.baseURL ? m_deps.baseURL() : QUrl();
    return pageURL(base, m_sessionID, m_study);
}

// Changes with each tryAgain(), even for the same study: epoch 2 without a study gives "2-", the
// next try "3-".
QString MacTutorPageModel::identity() const
{
    return QString::number(m_reloadEpoch) + u'-' + (m_study ? m_study->id.toString(QUuid::WithoutBraces) : QString());
}

void MacTutorPageModel::start()
{
    // UniqueConnection keeps a second start() from connecting again, which would fetch twice for
    // each account change. It works with member functions, not with lambdas.
    if (m_deps.account)
        connect(m_deps.account, &AccountSession::changed, this, &MacTutorPageModel::fetchToken, Qt::UniqueConnection);
    fetchToken();
}

void MacTutorPageModel::fetchToken()
{
    // Only the latest fetch counts: a sign-out during a slow renewal wins over it.
    const int fetch = ++m_tokenFetch;
    QPointer<MacTutorPageModel> self(this);
    Tasks::launch<QString>(MacTutorWebCoordinator::accountToken(m_deps.account, false), this,
                           [self, fetch](QString token) {
                               if (self && self->m_tokenFetch == fetch)
                                   self->tokenFetched(token);
                           });
}

void MacTutorPageModel::tokenFetched(const QString &token)
{
    // Tests whether a token has ever arrived, not what it holds: an empty one also counts and
    // builds the page.
    const bool first = !m_token;
    m_token = token;
    if (first) {
        emit stateChanged();
        rebuild();
    } else if (m_coordinator) {
        m_coordinator->updateToken(token);
    }
}

void MacTutorPageModel::rebuild()
{
    // A tryAgain() before the first token stops here with its state set; tokenFetched() builds the
    // page once the token comes.
    if (!m_token)
        return;
    if (m_coordinator) {
        m_coordinator->teardown();
        // Deleted later rather than at once, since this may run inside a signal from the old
        // coordinator.
        m_coordinator->deleteLater();
    }
    m_coordinator = new MacTutorWebCoordinator(pageURL(), m_deps.web, this);
    m_coordinator->updateToken(*m_token);
    connect(m_coordinator, &MacTutorWebCoordinator::ended, this, &MacTutorPageModel::ended);
    MacTutorWebCoordinator *made = m_coordinator;
    connect(m_coordinator, &MacTutorWebCoordinator::loadEnded, this, [this, made](bool succeeded) {
        // The old coordinator lives on until the event loop deletes it; a late loadEnded from it
        // must not settle the state of the new page.
        if (made == m_coordinator)
            loadEnded(succeeded);
    });
    if (m_loading)
        m_loadTimer.start();
    emit coordinatorChanged();
}

void MacTutorPageModel::loadEnded(bool succeeded)
{
    m_loadTimer.stop();
    // A failure sticks: when the timer has already reported one, a late success ends the loading
    // but keeps m_failed. Only tryAgain() clears it.
    setState(false, m_failed || !succeeded);
}

void MacTutorPageModel::tryAgain()
{
    // Sets the fields directly instead of through setState(), which would stay silent if both
    // flags already had these values although the epoch has moved on.
    ++m_reloadEpoch;
    m_failed = false;
    m_loading = true;
    emit stateChanged();
    rebuild();
}

void MacTutorPageModel::setState(bool loading, bool failed)
{
    if (m_loading == loading && m_failed == failed)
        return;
    m_loading = loading;
    m_failed = failed;
    emit stateChanged();
}
