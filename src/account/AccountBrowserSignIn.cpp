/*
 * Takes a browser sign-in from its authorize address to the values of its callback. authorizeURL()
 * stores a new verifier and puts the matching challenge in the address; waitForCode() opens the
 * address and suspends until finish() or cancel() ends the wait. m_wait names the current wait,
 * while the coroutine holds its own shared pointer and can still read the result once m_wait is
 * reset.
 */
#include "account/AccountBrowserSignIn.h"

#include "account/AccountWaitable.h"
#include "backend/NativeCaptureError.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

static inline QString L(const char *text) { return QString::fromUtf8(text); }

namespace {

const QString unfinishedText = QString::fromUtf8("Sign-in didn't finish. Try again.");

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

AccountBrowserSignIn::AccountBrowserSignIn(std::function<bool(const QUrl &)> openURL, QString redirect, QObject *parent)
    : QObject(parent), m_openURL(std::move(openURL)), m_redirect(std::move(redirect))
{
}

AccountBrowserSignIn::~AccountBrowserSignIn() = default;

QString AccountBrowserSignIn::codeChallenge(const QString &verifier)
{
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

bool AccountBrowserSignIn::isCancellation(const std::exception &error)
{
    const auto *url = dynamic_cast<const NativeURLError *>(&error);
    return url && url->code() == NativeURLError::cancelled;
}

QString AccountBrowserSignIn::newCodeChallenge()
{
    // 32 random bytes encode to 43 characters without the trailing "=", the shortest verifier that
    // PKCE permits.
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    // Replaces the previous verifier, so after a second authorizeURL() call codeVerifier() no
    // longer matches the first address.
    m_codeVerifier = base64URL(bytes);
    return codeChallenge(m_codeVerifier);
}

std::optional<QUrl> AccountBrowserSignIn::authorizeURL(const QUrl &base, const QString &provider, const QString &scopes,
                                                       bool promptConsent)
{
    // The path begins with a slash, so it replaces whatever path base has and keeps only its
    // scheme and host.
    QUrl url = base.resolved(QUrl(L("/auth/v1/authorize")));
    if (!url.isValid())
        url = base;
    QUrlQuery query;
    auto add = [&query](const QString &name, const QString &value) {
        // QUrlQuery expects encoded input. Without this step an "&" inside a value would start a
        // new parameter; a space between two scopes becomes "%20".
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(L("provider"), provider);
    add(L("redirect_to"), m_redirect);
    add(L("code_challenge"), newCodeChallenge());
    add(L("code_challenge_method"), L("s256"));
    if (!scopes.isEmpty())
        add(L("scopes"), scopes);
    if (promptConsent)
        add(L("prompt"), L("consent"));
    // Google issues a refresh token only when offline access is requested.
    if (provider == L("google"))
        add(L("access_type"), L("offline"));
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QMap<QString, QString> AccountBrowserSignIn::values(const QUrl &url)
{
    QMap<QString, QString> values;
    auto collect = [&values](const QString &text) {
        if (text.isEmpty())
            return;
        const QUrlQuery query(text);
        for (const auto &item : query.queryItems(QUrl::FullyDecoded))
            values.insert(item.first, item.second);
    };
    // The text stays encoded until it is split, so an encoded "&" remains part of its value. The
    // fragment is read second and wins on a repeated name: "?code=a#code=b" yields b.
    collect(url.query(QUrl::FullyEncoded));
    collect(url.fragment(QUrl::FullyEncoded));
    return values;
}

bool AccountBrowserSignIn::isWaiting() const
{
    return m_wait && !m_wait->done();
}

void AccountBrowserSignIn::finish(const QUrl &url)
{
    // Only the callback of a sign-in this application started, on the expected address.
    if (!isWaiting())
        return;
    if (url.scheme() != L("vantoq.native") || url.host() != L("auth") || url.path() != L("/callback"))
        return;
    // The copy keeps the wait alive past the reset. m_wait is cleared before succeed(), so
    // whatever that call wakes already sees isWaiting() as false.
    const auto wait = m_wait;
    m_wait.reset();
    wait->succeed(url);
}

void AccountBrowserSignIn::cancel()
{
    if (!isWaiting())
        return;
    const auto wait = m_wait;
    m_wait.reset();
    // isCancellation() recognises this error. The timeout ends through here too, so callers cannot
    // tell it from a cancel by the user.
    wait->fail(std::make_exception_ptr(NativeURLError(NativeURLError::cancelled)));
}

QCoro::Task<QMap<QString, QString>> AccountBrowserSignIn::waitForCode(QUrl url)
{
    const auto wait = QSharedPointer<AccountWaitable>::create();
    // Stored before the browser opens, so a callback or cancel that arrives during the opening
    // call finds its wait.
    m_wait = wait;
    const bool opened = m_openURL ? m_openURL(url) : QDesktopServices::openUrl(url);
    if (!opened) {
        if (m_wait == wait)
            m_wait.reset();
        wait->fail(std::make_exception_ptr(NativeAccountError::server(L("Could not open your browser."))));
    } else if (!wait->done()) {
        // The timer belongs to the wait, so it goes away with it and never fires late.
        auto *timer = new QTimer(wait.data());
        timer->setSingleShot(true);
        QPointer<AccountBrowserSignIn> self(this);
        // The coroutine's pointer can keep the wait and its timer alive after this object is gone,
        // hence the QPointer. Comparing the raw pointer stops an old timer from cancelling a newer
        // wait.
        QObject::connect(timer, &QTimer::timeout, wait.data(), [self, raw = wait.data()] {
            if (self && self->m_wait.data() == raw)
                self->cancel();
        });
        timer->start(m_timeoutMs);
    }
    // The wait may have ended during the opening call; awaiting a signal that was already emitted
    // would never resume.
    if (!wait->done())
        co_await qCoro(wait.data(), &AccountWaitable::finished);
    if (wait->error())
        std::rethrow_exception(wait->error());

    QMap<QString, QString> values = AccountBrowserSignIn::values(wait->url());
    if (values.isEmpty())
        throw NativeAccountError::server(unfinishedText);
    // A refusal is checked before the code, so its own text is shown. QUrlQuery leaves "+" as it
    // is, so "access+denied" is turned into "access denied".
    if (!values.value(L("error")).isEmpty()) {
        if (values.contains(L("error_description")))
            throw NativeAccountError::server(values.value(L("error_description")).replace(QLatin1Char('+'), QLatin1Char(' ')));
        throw NativeAccountError::server(values.value(L("error")));
    }
    if (values.value(L("code")).isEmpty())
        throw NativeAccountError::server(unfinishedText);
    co_return values;
}
