// The public web site's plain pages (legal pages, help, sign-up help) under "/site/", their
// embeddable forms under "/app/", the control that publishes a newer terms version, and the
// demo account's blocked people and synced calendar.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>

namespace {

struct Page
{
    const char *path;
    const char *title;
    const char *body;
    bool legal = false;
};

const Page pages[] = {
    {"terms", "Terms of Service", "These terms govern the use of Tovrin on this local test server.", true},
    {"privacy", "Privacy Policy", "This local server keeps your data in its state folder and sends nothing elsewhere.", true},
    {"cookies", "Cookie Policy", "This local server sets no cookies.", true},
    {"refunds", "Refund Policy", "Nothing is sold on this local server.", true},
    {"copyright", "Copyright Policy", "Report material that infringes your rights to support.", true},
    {"accessibility", "Accessibility", "Tovrin aims to work with screen readers and keyboard navigation.", true},
    {"support", "Help & support", "Answers to common questions about recording, saving and sharing."},
    {"signup-help.html", "Sign-up help", "If your registration was refused and you believe this is a mistake, contact support."},
};

// Under every legal document: the other legal documents of the same site (relative links, so
// the embeddable forms link to each other) and the company's contact page on another host.
QByteArray legalFooter(const Page &shown)
{
    QByteArray links;
    for (const Page &page : pages) {
        if (!page.legal || &page == &shown)
            continue;
        if (!links.isEmpty())
            links += QByteArrayLiteral(" \xC2\xB7 ");
        links += QByteArrayLiteral("<a href=\"") + page.path + QByteArrayLiteral("\">") + page.title + QByteArrayLiteral("</a>");
    }
    return QByteArrayLiteral("<footer><nav>") + links
        + QByteArrayLiteral("</nav><p>Questions? <a href=\"https://tovrin.example/contact\">Contact us</a></p></footer>");
}

Reply pageReply(const QString &name, bool embedded)
{
    for (const Page &page : pages) {
        if (name != QLatin1String(page.path))
            continue;
        const QByteArray html = QByteArrayLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>")
            + page.title + QByteArrayLiteral("</title></head><body") + (embedded ? " class=\"embed\"" : "")
            + QByteArrayLiteral("><h1>") + page.title + QByteArrayLiteral("</h1><p>") + page.body
            + QByteArrayLiteral("</p>") + (page.legal ? legalFooter(page) : QByteArray())
            + QByteArrayLiteral("</body></html>\n");
        return Reply::bytes(html, "text/html; charset=utf-8");
    }
    return Reply::error(404, QStringLiteral("No such page."));
}

void seedAccountPage(LocalBackend &b, const QJsonObject &account)
{
    const QString userId = account.value(QStringLiteral("id")).toString();
    Table &blocks = b.state().table(QStringLiteral("tovrin_discussion_blocks"));
    const QStringList keys{QStringLiteral("user_id"), QStringLiteral("blocked_user_id")};
    blocks.upsert(QJsonObject{{QStringLiteral("user_id"), userId},
                              {QStringLiteral("blocked_user_id"), QStringLiteral("demo-blocked-jordan")},
                              {QStringLiteral("name"), QStringLiteral("Jordan Avery")}}, keys);
    // Someone who never set a name: the app lists them as "Member".
    blocks.upsert(QJsonObject{{QStringLiteral("user_id"), userId},
                              {QStringLiteral("blocked_user_id"), QStringLiteral("demo-blocked-unnamed")},
                              {QStringLiteral("name"), QString()}}, keys);

    // A synced Google calendar under another address than the sign-in e-mail.
    Table &settings = b.state().table(QStringLiteral("tovrin_user_settings"));
    QJsonObject row = settings.findOne({Condition::eq(QStringLiteral("user_id"), userId)})
                          .value_or(QJsonObject{{QStringLiteral("user_id"), userId}});
    QJsonObject data = row.value(QStringLiteral("data")).toObject();
    QJsonObject preferences = data.value(QStringLiteral("preferences")).toObject();
    QJsonObject connections = preferences.value(QStringLiteral("calendarConnections")).toObject();
    const QString now = b.nowText();
    connections.insert(QStringLiteral("google"), QJsonObject{
        {QStringLiteral("provider"), QStringLiteral("google")},
        {QStringLiteral("connected"), true},
        {QStringLiteral("connectedAt"), now},
        {QStringLiteral("accountEmail"), QStringLiteral("demo.calendar@example.org")},
        {QStringLiteral("authMethod"), QStringLiteral("oauth")},
        {QStringLiteral("lastSyncedAt"), now},
    });
    preferences.insert(QStringLiteral("calendarConnections"), connections);
    data.insert(QStringLiteral("preferences"), preferences);
    row.insert(QStringLiteral("data"), data);
    row.insert(QStringLiteral("updated_at"), now);
    settings.upsert(row, {QStringLiteral("user_id")});
}

} // namespace

static RouteRegistration reg("site", [](LocalBackend &b) {
    b.route("GET", QStringLiteral("/site/{page}"), [](Request &req) { return pageReply(req.param(QStringLiteral("page")), false); });
    b.route("GET", QStringLiteral("/app/{page}"), [](Request &req) { return pageReply(req.param(QStringLiteral("page")), true); });

    // {"version": "..."}: the terms version every account must accept next.
    b.route("POST", QStringLiteral("/__control/terms"), [&b](Request &req) {
        const QString version = req.json().value(QStringLiteral("version")).toString().trimmed();
        if (version.isEmpty())
            return Reply::error(400, QStringLiteral("version is required."));
        b.state().setDocument(QStringLiteral("_terms"), QJsonObject{{QStringLiteral("version"), version}});
        return Reply::json(QJsonObject{{QStringLiteral("version"), version}});
    });

    b.addSeeder(QStringLiteral("account-page"), seedAccountPage);
});
