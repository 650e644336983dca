/*
 * Decides whether a text needs the web renderer and how tall its frame is. Setters that change an
 * input emit inputsChanged, and both that signal and heightChanged also announce frameHeight,
 * which depends on them. The static functions hold the rules and take all they need as arguments;
 * the members apply them to the current state.
 */
#include "ChatRichTextViewModel.h"

#include "ChatRenderHeights.h"
#include "ChatRendererPage.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace {
constexpr auto kOptions = QRegularExpression::UseUnicodePropertiesOption;
}

ChatRichTextViewModel::ChatRichTextViewModel(QObject *parent) : QObject(parent)
{
    connect(this, &ChatRichTextViewModel::inputsChanged, this, &ChatRichTextViewModel::frameHeightChanged);
    connect(this, &ChatRichTextViewModel::heightChanged, this, &ChatRichTextViewModel::frameHeightChanged);
}

ChatRichTextViewModel::Mode ChatRichTextViewModel::modeFrom(const QString &text)
{
    return text == QLatin1String("study") ? Mode::Study : Mode::Chat;
}

QString ChatRichTextViewModel::modeName(Mode mode)
{
    return mode == Mode::Study ? QStringLiteral("study") : QStringLiteral("chat");
}

bool ChatRichTextViewModel::needsRendering(const QString &text, Mode mode)
{
    if (text.contains(QChar(0x27E6)))
        return true;
    // One such character anywhere is enough, so "5 * 3" is rendered too.
    for (QChar c : u"*_`$\\|~") {
        if (text.contains(c))
            return true;
    }
    // Finds headings, list items and quotes at the start of a line, and links anywhere. "1. Read"
    // matches, while "1.5" does not, as white space must follow the dot.
    static const QRegularExpression markup(
        QStringLiteral("(?m)^\\s*(#{1,6}\\s|[-+]\\s|\\d+[.)]\\s|>)|\\[[^\\]]+\\]\\("), kOptions);
    if (markup.match(text).hasMatch())
        return true;
    if (mode == Mode::Chat)
        return false;
    // Finds a single letter raised to a power, such as "x^2" or "x^{10}"; "ab^2" does not match
    // because the letter must start a word.
    static const QRegularExpression power(QStringLiteral("\\b[A-Za-z]\\^\\{?[A-Za-z0-9]"), kOptions);
    return power.match(text).hasMatch();
}

bool ChatRichTextViewModel::containsTime(const QString &text)
{
    // Matches "12:34" and "1:02:03" but not "12:75" or "12:345". The character before may not be a
    // digit, colon, dot or slash, which keeps out the tail of a longer number.
    static const QRegularExpression time(
        QStringLiteral("(^|[^\\d:./])(\\d{1,2}:)?[0-5]?\\d:[0-5]\\d(?![\\d:])"), kOptions);
    return time.match(text).hasMatch();
}

bool ChatRichTextViewModel::usesRenderedPath(const QString &text, Mode mode, bool linksTimes, bool pageAvailable)
{
    // Without a page no text takes the rendered path, whatever markup it holds.
    if (!pageAvailable)
        return false;
    return needsRendering(text, mode) || (linksTimes && containsTime(text));
}

QString ChatRichTextViewModel::cacheKey(Mode mode, qreal fontSize, bool linksTimes, const QString &markdown)
{
    // The size is cut to whole points, so 14.2 and 14.9 share a key beginning "chat|14|". A size
    // that is not finite counts as 0.
    const qint64 wholeSize = std::isfinite(fontSize) ? qint64(std::trunc(fontSize)) : 0;
    return QStringList{modeName(mode), QString::number(wholeSize),
                       linksTimes ? QStringLiteral("true") : QStringLiteral("false"),
                       QString::number(qHash(markdown))}
        .join(QLatin1Char('|'));
}

qreal ChatRichTextViewModel::frameHeight(std::optional<qreal> state, std::optional<qreal> cached, qreal fontSize)
{
    // The live height wins, then the remembered one, then an estimate of one line: size 15 gives
    // 24.
    const qreal h = state ? *state : cached ? *cached : 1.6 * fontSize;
    // A web view much taller than a texture ends the web engine; a longer answer scrolls inside
    // its frame (the page turns its own scrolling on past the same height).
    return qBound<qreal>(1, h, maxFrameHeight);
}

void ChatRichTextViewModel::setMarkdown(const QString &v)
{
    if (m_markdown == v)
        return;
    m_markdown = v;
    emit inputsChanged();
}

void ChatRichTextViewModel::setFontSize(qreal v)
{
    // An unusable size is ignored and the last good one stays.
    if (!std::isfinite(v) || v <= 0 || qFuzzyCompare(m_fontSize, v))
        return;
    m_fontSize = v;
    emit inputsChanged();
}

void ChatRichTextViewModel::setMode(const QString &v)
{
    const Mode mode = modeFrom(v);
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit inputsChanged();
}

void ChatRichTextViewModel::setTimeTarget(const QVariant &v)
{
    m_timeTargetValue = v;
    m_timeTarget = TranscriptTimeTarget::fromVariant(v);
    emit inputsChanged();
}

void ChatRichTextViewModel::setHeight(qreal v)
{
    // A negative value clears the height, and frameHeight() falls back to the remembered one; 0 is
    // kept as a real height.
    const std::optional<qreal> next = v < 0 ? std::nullopt : std::optional<qreal>(v);
    if (next == m_height)
        return;
    m_height = next;
    emit heightChanged();
}

bool ChatRichTextViewModel::linksTimes() const
{
    // Study mode ignores the target, so its times are not linked and do not force rendering.
    return m_mode == Mode::Chat && m_timeTarget.has_value();
}

bool ChatRichTextViewModel::rendered() const
{
    return usesRenderedPath(m_markdown, m_mode, linksTimes(), ChatRendererPage::pageUrl().has_value());
}

QString ChatRichTextViewModel::cacheKey() const
{
    return cacheKey(m_mode, m_fontSize, linksTimes(), m_markdown);
}

QVariant ChatRichTextViewModel::effectiveTimeTarget() const
{
    // This check also guards the dereference below, since linksTimes() is true only with a target.
    if (!linksTimes())
        return {};
    return QVariant::fromValue(*m_timeTarget);
}

qreal ChatRichTextViewModel::frameHeight() const
{
    // The lookup uses the key of the current inputs, so a changed text, mode or size does not pick
    // up a height remembered under the former key.
    return frameHeight(m_height, ChatRenderHeights::shared().height(cacheKey()), m_fontSize);
}
