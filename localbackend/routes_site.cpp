// The public web site's plain pages (legal pages, help, sign-up help) under "/site/", their
// embeddable forms under "/app/", the control that publishes a newer terms version, and the
// demo account's blocked people and synced calendar.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>

namespace {

// One page of the table below. The pointers refer to string literals, which live as long as the
// program, so nothing here has to be freed. All text is put into the HTML as it stands, with no
// escaping, so an entry must already be valid markup.
struct Page
{
    // The last part of the address under both "/site/" and "/app/", compared exactly, extension
    // included: "signup-help.html" is not found as "signup-help". It is also the link target in
    // the footer. Paths must differ from each other, since the first match wins.
    const char *path;
    // Appears three times: in the browser title, as the heading, and for legal pages as the link
    // text in the footers of the others.
    const char *title;
    // The document's HTML after its title (sections of <h2> and <p>).
    const char *body;
    // Turns on the date line and the footer, and lists the page in the footers of the other legal
    // pages. Entries that leave it out, such as "support", get none of this.
    bool legal = false;
};

// The web site's own look, in the application's type and colours, light or dark as the system
// prefers. The embeddable forms ("embed") draw no background of their own: they sit on the
// application's panel.
const char kStyle[] = R"CSS(
:root {
  color-scheme: light dark;
  --paper: rgb(250, 251, 246);
  --text: rgba(0, 0, 0, 0.85);
  --secondary: rgba(0, 0, 0, 0.5);
  --line: rgb(226, 227, 218);
  --link: rgb(97, 117, 13);
}
@media (prefers-color-scheme: dark) {
  :root {
    --paper: rgb(0, 0, 0);
    --text: rgba(255, 255, 255, 0.85);
    --secondary: rgba(255, 255, 255, 0.55);
    --line: rgba(255, 255, 255, 0.09);
    --link: rgb(186, 204, 102);
  }
}
html { background: var(--paper); }
html.embed { background: transparent; }
body {
  max-width: 720px; margin: 0 auto; padding: 40px 28px 56px;
  font: 15px/1.55 system-ui, -apple-system, "Segoe UI", "Noto Sans", "DejaVu Sans", sans-serif;
  color: var(--text); -webkit-font-smoothing: antialiased; word-wrap: break-word;
}
body.embed { max-width: none; padding: 4px 4px 28px; }
h1 { margin: 0 0 4px; font-size: 28px; font-weight: 600; line-height: 1.2; }
.updated { margin: 0 0 24px; font-size: 13px; color: var(--secondary); }
h2 { margin: 28px 0 6px; font-size: 17px; font-weight: 600; }
p, li { margin: 0 0 10px; }
ul { padding-left: 20px; margin: 0 0 10px; }
a { color: var(--link); text-decoration: none; }
a:hover { text-decoration: underline; }
footer { margin-top: 36px; padding-top: 14px; border-top: 1px solid var(--line); font-size: 13px; color: var(--secondary); }
footer nav { margin-bottom: 6px; }
)CSS";

// The only place to edit when a page is added: both routes look pages up here, and the footers are
// built from it. The order of the entries is the order of the footer links.
const Page pages[] = {
    {"terms", "Terms of Service",
     "<p>These terms are an agreement between you and Tovrin about your use of the Tovrin apps and "
     "services. By creating an account or using Tovrin you accept them.</p>"
     "<h2>Your account</h2><p>You need an account to record and save sessions. Keep your password to "
     "yourself and tell us at once if you think someone else has used your account. You must be old "
     "enough to agree to these terms where you live.</p>"
     "<h2>Recording other people</h2><p>Many places require the consent of everyone present before a "
     "conversation is recorded. You are responsible for telling the people you record and for asking "
     "them where the law requires it.</p>"
     "<h2>Your content</h2><p>Your recordings, transcripts and notes stay yours. You give us the rights "
     "we need to store and process them so that we can provide the service, and nothing more.</p>"
     "<h2>Acceptable use</h2><ul><li>Do not use Tovrin to break the law or to harass anyone.</li>"
     "<li>Do not try to reach data or accounts that are not yours.</li>"
     "<li>Do not overload or disrupt the service.</li></ul>"
     "<h2>Changes and ending</h2><p>We may change these terms; when we do, we tell you in the app before "
     "the change takes effect and ask you to accept the new version. You may delete your account at any "
     "time from the account settings.</p>",
     true},
    {"privacy", "Privacy Policy",
     "<p>This policy explains what we collect when you use Tovrin, why, and the choices you have.</p>"
     "<h2>What we collect</h2><ul><li>Account details: your name and e-mail address.</li>"
     "<li>The audio you record, and the transcripts, notes and study material made from it.</li>"
     "<li>Files you add to projects, classes and questions.</li>"
     "<li>Basic diagnostics when something goes wrong, without the content of your recordings.</li></ul>"
     "<h2>How we use it</h2><p>We use your content only to provide the features you ask for: "
     "transcription, notes, search, sharing and answers to your questions. We do not sell your data and "
     "do not use your recordings to advertise to you.</p>"
     "<h2>Sharing</h2><p>Your sessions are private until you share them. People you invite to a project "
     "or class see what is filed there.</p>"
     "<h2>Keeping and deleting</h2><p>We keep your content while your account exists. Deleting a session "
     "removes it from our servers within 30 days; deleting your account removes everything.</p>"
     "<h2>Your rights</h2><p>You may ask for a copy of your data, correct it or have it erased. Write to "
     "us through the contact page below.</p>",
     true},
    {"cookies", "Cookie Policy",
     "<p>Cookies are small files a website keeps in your browser. This policy says which ones Tovrin "
     "uses.</p>"
     "<h2>Cookies we need</h2><p>The Tovrin website uses a sign-in cookie to keep you signed in and a "
     "cookie that remembers your cookie choices. The desktop app keeps its sign-in in your system's "
     "keychain instead.</p>"
     "<h2>Cookies you can refuse</h2><p>With your consent we measure how pages of the website are used, "
     "in aggregate, to improve them. You can change your choice at any time in the website's cookie "
     "settings.</p>"
     "<h2>No advertising cookies</h2><p>We do not use cookies to follow you across other websites.</p>",
     true},
    {"refunds", "Refund Policy",
     "<p>We want you to be happy with Tovrin. If a paid plan is not right for you, this is how refunds "
     "work.</p>"
     "<h2>New subscriptions</h2><p>If you cancel within 14 days of your first payment, we refund it in "
     "full.</p>"
     "<h2>Renewals</h2><p>You can cancel at any time; your plan stays active until the end of the period "
     "you paid for. Renewals are not refunded, except where the law requires it.</p>"
     "<h2>How to ask</h2><p>Write to us through the contact page below with the e-mail address of your "
     "account. Refunds go back to the card you paid with, usually within ten working days.</p>",
     true},
    {"copyright", "Copyright Policy",
     "<p>We respect the rights of creators and expect our users to do the same.</p>"
     "<h2>Reporting infringement</h2><p>If you believe that material shared through Tovrin infringes "
     "your copyright, send us a notice with:</p><ul><li>the work you believe is infringed;</li>"
     "<li>where the material is, as precisely as you can;</li>"
     "<li>your contact details and a statement that the notice is accurate.</li></ul>"
     "<h2>What happens next</h2><p>We review every notice, remove or disable access to material that "
     "infringes, and tell the person who shared it. Accounts that infringe repeatedly are closed.</p>"
     "<h2>Counter-notices</h2><p>If your material was removed and you believe this was a mistake, you "
     "may send a counter-notice explaining why. We restore the material unless the person who "
     "reported it takes the matter further.</p>",
     true},
    {"accessibility", "Accessibility",
     "<p>Tovrin should work for everyone, whatever the way you use your computer.</p>"
     "<h2>What we support</h2><ul><li>Screen readers: every control has a name and a role.</li>"
     "<li>Keyboard navigation through every screen.</li>"
     "<li>The system's text size, contrast and reduced-motion settings.</li>"
     "<li>Transcripts and notes for every recording.</li></ul>"
     "<h2>Known limits</h2><p>Some older project timelines show images without descriptions; we are "
     "adding them.</p>"
     "<h2>Tell us</h2><p>If something is hard to use, write to us through the contact page below. We "
     "answer within five working days.</p>",
     true},
    {"support", "Help & support",
     "<p>Answers to common questions about recording, saving and sharing.</p>"
     "<h2>Recording</h2><p>Start a recording from the home screen or the menu bar. Tovrin keeps every "
     "recording on your computer until it is safely uploaded.</p>"
     "<h2>Saving and notes</h2><p>Notes, decisions and the transcript follow a few minutes after a "
     "recording ends.</p>"
     "<h2>Sharing</h2><p>Share a session with people by e-mail, or file it in a project everyone on "
     "the project can see.</p>"},
    {"signup-help.html", "Sign-up help",
     "<p>If your registration was refused and you believe this is a mistake, contact support with the "
     "e-mail address you used.</p>"},
};

// Under every legal document: the other legal documents of the same site (relative links, so
// the embeddable forms link to each other) and the company's contact page on another host.
QByteArray legalFooter(const Page &shown)
{
    QByteArray links;
    // Built on every request from the table, so a new legal page turns up in the other footers by
    // itself. With the six legal entries above, each page shows five links.
    for (const Page &page : pages) {
        // Compares addresses, not names. This works because "shown" is a reference into the same
        // array; if a copy were passed, the page would no longer be recognised and would link to
        // itself.
        if (!page.legal || &page == &shown)
            continue;
        // The separator goes in front of every link but the first, so none is left hanging at
        // either end: five links have four separators.
        if (!links.isEmpty())
            links += QByteArrayLiteral(" \xC2\xB7 ");
        // The path has no leading slash, so the browser resolves it against the current page: from
        // "/app/terms" the link "privacy" leads to "/app/privacy", from "/site/terms" to
        // "/site/privacy". A leading slash would break both.
        links += QByteArrayLiteral("<a href=\"") + page.path + QByteArrayLiteral("\">") + page.title + QByteArrayLiteral("</a>");
    }
    return QByteArrayLiteral("<footer><nav>") + links
        + QByteArrayLiteral("</nav><p>Questions? <a href=\"https://tovrin.example/contact\">Contact us</a></p></footer>");
}

// Builds a whole document for one entry of the table; "embedded" changes nothing but a class that
// the style sheet reacts to. The name comes from the URL but is only compared with the table. What
// goes into the HTML is the table's own text, so the request cannot bring in markup.
Reply pageReply(const QString &name, bool embedded)
{
    for (const Page &page : pages) {
        if (name != QLatin1String(page.path))
            continue;
        // The same attribute is set on both html and body, because the style sheet has a rule for
        // each: html.embed drops the background, body.embed drops the width limit and most of the
        // padding. With only one of them the form would be half adapted. The leading space
        // separates it from the tag name.
        const QByteArray embed = embedded ? QByteArrayLiteral(" class=\"embed\"") : QByteArray();
        // The style sheet is written into the page, so a page is complete in one reply and needs
        // no route for a CSS file. The chain has to begin with a QByteArray, since the plain char
        // pointers in it can only be appended to one.
        QByteArray html = QByteArrayLiteral("<!doctype html><html lang=\"en\"") + embed
            + QByteArrayLiteral("><head><meta charset=\"utf-8\">"
                                "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>")
            + page.title + QByteArrayLiteral("</title><style>") + kStyle + QByteArrayLiteral("</style></head><body")
            + embed + QByteArrayLiteral("><h1>") + page.title + QByteArrayLiteral("</h1>");
        // Stands between the heading and the body, where the ".updated" style expects it. The date
        // is one fixed text for all legal pages, so a change to a single document changes the date
        // shown on each of them.
        if (page.legal)
            html += QByteArrayLiteral("<p class=\"updated\">Last updated 1 March 2025</p>");
        html += page.body;
        // Passes the table's own entry on by reference, which the comparison in legalFooter()
        // depends on.
        if (page.legal)
            html += legalFooter(page);
        html += QByteArrayLiteral("</body></html>\n");
        // The type names the same character set as the meta tag in the head; the two have to stay
        // in step, or characters outside ASCII would be shown wrongly.
        return Reply::bytes(html, "text/html; charset=utf-8");
    }
    // Reached when no entry matched. Both routes share this answer, so an unknown name gives 404
    // under "/site/" and "/app/" alike.
    return Reply::error(404, QStringLiteral("No such page."));
}

// Fills in the account's blocked people and calendar connection. Everything goes through upsert
// with fixed keys, so running it again for the same account refreshes these rows instead of adding
// more.
void seedAccountPage(LocalBackend &b, const QJsonObject &account)
{
    const QString userId = account.value(QStringLiteral("id")).toString();
    Table &blocks = b.state().table(QStringLiteral("tovrin_discussion_blocks"));
    // A block is identified by who blocks and who is blocked. Both columns are needed: with
    // user_id alone the second upsert would overwrite the first and only one blocked person would
    // remain.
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
    // Starts from the stored settings row if there is one, so that existing settings survive.
    // Otherwise it begins with a row that holds just the user id, and the steps below fill it.
    QJsonObject row = settings.findOne({Condition::eq(QStringLiteral("user_id"), userId)})
                          .value_or(QJsonObject{{QStringLiteral("user_id"), userId}});
    // The connection sits four levels deep, at data.preferences.calendarConnections.google. Each
    // toObject() gives a copy, and a missing level reads as an empty object, so the same steps
    // work for a new account and for one with settings.
    QJsonObject data = row.value(QStringLiteral("data")).toObject();
    QJsonObject preferences = data.value(QStringLiteral("preferences")).toObject();
    QJsonObject connections = preferences.value(QStringLiteral("calendarConnections")).toObject();
    // Taken once, so that connectedAt, lastSyncedAt and the row's updated_at carry exactly the
    // same time.
    const QString now = b.nowText();
    // Replaces only the "google" entry. Connections to other providers under calendarConnections
    // stay as they were.
    connections.insert(QStringLiteral("google"), QJsonObject{
        {QStringLiteral("provider"), QStringLiteral("google")},
        {QStringLiteral("connected"), true},
        {QStringLiteral("connectedAt"), now},
        {QStringLiteral("accountEmail"), QStringLiteral("demo.calendar@example.org")},
        {QStringLiteral("authMethod"), QStringLiteral("oauth")},
        {QStringLiteral("lastSyncedAt"), now},
    });
    // The copies are put back from the inside out: connections into preferences, preferences into
    // data, data into the row. In another order an outer level would be stored with the old inner
    // one, and the change would be lost.
    preferences.insert(QStringLiteral("calendarConnections"), connections);
    data.insert(QStringLiteral("preferences"), preferences);
    row.insert(QStringLiteral("data"), data);
    row.insert(QStringLiteral("updated_at"), now);
    // Keyed by user_id, so each user keeps a single settings row. It is the row that the
    // cloud-rows reply in routes_sessions.cpp picks up for this user.
    settings.upsert(row, {QStringLiteral("user_id")});
}

} // namespace

static RouteRegistration reg("site", [](LocalBackend &b) {
    // This route and the next differ only in the flag, so each page exists in both forms and
    // neither route asks for a signed-in user.
    b.route("GET", QStringLiteral("/site/{page}"), [](Request &req) { return pageReply(req.param(QStringLiteral("page")), false); });
    b.route("GET", QStringLiteral("/app/{page}"), [](Request &req) { return pageReply(req.param(QStringLiteral("page")), true); });

    // {"version": "..."}: the terms version every account must accept next.
    b.route("POST", QStringLiteral("/__control/terms"), [&b](Request &req) {
        // Trimmed before the check and before storing, so a version of spaces is refused and " 2 "
        // is kept as "2".
        const QString version = req.json().value(QStringLiteral("version")).toString().trimmed();
        if (version.isEmpty())
            return Reply::error(400, QStringLiteral("version is required."));
        // The document holds the version and nothing else. There is no comparison with the version
        // stored before, so an older or equal one is accepted as well.
        b.state().setDocument(QStringLiteral("_terms"), QJsonObject{{QStringLiteral("version"), version}});
        return Reply::json(QJsonObject{{QStringLiteral("version"), version}});
    });

    // Registers the function under a name and does not run it here; the backend calls it later
    // with the account to fill.
    b.addSeeder(QStringLiteral("account-page"), seedAccountPage);
});
