/*
 * Passes the row rules on to QML and turns body runs into styled text. A message body goes through
 * discussionBodyRuns first and then styledRuns, which adds the markup.
 */
#include "DiscussionRowRules.h"

#include "DiscussionRows.h"


DiscussionRowRules *DiscussionRowRules::create(QQmlEngine *, QJSEngine *)
{
    return new DiscussionRowRules;
}

double DiscussionRowRules::hue(const QString &seed)
{
    return discussionAvatarHue(seed);
}

QString DiscussionRowRules::timeText(const QString &createdAt)
{
    return discussionTimeText(createdAt);
}

QString DiscussionRowRules::dayLabel(const QString &createdAt, const QDateTime &now)
{
    return discussionDayLabel(discussionDate(createdAt), now);
}

QString DiscussionRowRules::shortDate(const QString &date)
{
    return discussionShortDate(date);
}

QString DiscussionRowRules::bodyText(const NativeDiscussionMessage &message, const QColor &linkColor)
{
    return styledRuns(discussionBodyRuns(message), linkColor);
}

QString DiscussionRowRules::styledRuns(const QList<DiscussionBodyRun> &runs, const QColor &linkColor)
{
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const DiscussionBodyRun &run : runs) {
        // Escaping comes before any markup is added; the other way round, the "<br>" tags would be
        // shown as text.
        QString text = run.text.toHtmlEscaped();
        text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
        if (run.bold)
            text = QStringLiteral("<span style=\"font-size:15px; font-weight:600\">%1</span>").arg(text);
        if (!run.link.isEmpty()) {
            // All three values go in with one call, so a "%1" in the message text stays as it is.
            // The link wraps the bold span, not the reverse.
            text = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                       .arg(run.linkText().toHtmlEscaped(), linkColor.name(), text);
        }
        out += text;
    }
    out += QStringLiteral("</span>");
    return out;
}

