#include "design/TextLengthGuard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QVariant>

TextLengthGuard::TextLengthGuard(QObject *parent) : QObject(parent) {}

void TextLengthGuard::setTarget(QObject *target)
{
    if (m_target == target)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_target, nullptr, this, nullptr);
    }
    m_target = target;
    if (m_target) {
        m_target->installEventFilter(this);
        // TextInput and TextEdit both announce their text so.
        connect(m_target, SIGNAL(textChanged()), this, SLOT(onTextChanged()));
        applyLimitToField();
    }
    emit targetChanged();
    onTextChanged();
}

void TextLengthGuard::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (m_limit == limit)
        return;
    m_limit = limit;
    applyLimitToField();
    emit limitChanged();
    onTextChanged();
}

// A TextInput cuts whatever is set or inserted to its own maximum before laying it out.
bool TextLengthGuard::takesMaximumLength() const
{
    return m_target && m_target->metaObject()->indexOfProperty("maximumLength") >= 0;
}

void TextLengthGuard::applyLimitToField()
{
    if (takesMaximumLength())
        m_target->setProperty("maximumLength", m_limit);
}

QString TextLengthGuard::fitted(const QString &text)
{
    if (text.size() <= m_limit)
        return text;
    setCut(true);
    return within(text, m_limit);
}

bool TextLengthGuard::isEdit(const QString &shown, const QString &source) const
{
    if (shown == source)
        return false;
    return m_trimming || source.size() <= m_limit || shown != within(source, m_limit);
}

QString TextLengthGuard::within(const QString &text, int limit)
{
    if (limit < 0 || text.size() <= limit)
        return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QString TextLengthGuard::noteFor(int limit)
{
    return QStringLiteral("Only the first %1 characters fit here.").arg(QLocale(QLocale::English).toString(limit));
}

qsizetype TextLengthGuard::length() const
{
    return m_target ? m_target->property("length").toLongLong() : 0;
}

void TextLengthGuard::setCut(bool cut)
{
    if (m_cut == cut)
        return;
    m_cut = cut;
    emit cutChanged();
}

bool TextLengthGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target || m_forwarding)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && pasteWithin(QClipboard::Clipboard))
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        // The X11 selection, pasted where the middle button lets go (a TextInput cuts it to its
        // maximum itself).
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QClipboard *clipboard = QGuiApplication::clipboard();
        if (mouse->button() == Qt::MiddleButton && clipboard && clipboard->supportsSelection()
            && !takesMaximumLength() && pasteWithin(QClipboard::Selection, mouse->position()))
            return true;
        break;
    }
    case QEvent::Drop:
        if (dropWithin(static_cast<QDropEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TextLengthGuard::editable() const
{
    return m_target && !m_target->property("readOnly").toBool() && m_target->property("enabled").toBool();
}

// What a text may still add: the selection counts as room when the text replaces it.
qsizetype TextLengthGuard::room(bool replacesSelection) const
{
    const int start = m_target->property("selectionStart").toInt();
    const int end = m_target->property("selectionEnd").toInt();
    const qsizetype kept = length() - (replacesSelection ? end - start : 0);
    return std::max<qsizetype>(0, m_limit - kept);
}

// Pastes the clipboard's text cut to the room left, when all of it would not fit: at the caret
// over the selection, or at a point (the middle button), where the caret moves first. Answers
// whether it did (else the field pastes as usual).
bool TextLengthGuard::pasteWithin(QClipboard::Mode mode, std::optional<QPointF> at)
{
    if (!editable())
        return false;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QString pasted = clipboard->text(mode);
    const qsizetype left = room(!at);
    if (pasted.size() <= left)
        return false;
    int start = m_target->property("selectionStart").toInt();
    const int end = m_target->property("selectionEnd").toInt();
    if (at) {
        int position = start;
        QMetaObject::invokeMethod(m_target, "positionAt", Q_RETURN_ARG(int, position), Q_ARG(qreal, at->x()),
                                  Q_ARG(qreal, at->y()));
        QMetaObject::invokeMethod(m_target, "deselect");
        start = position;
    } else if (end > start) {
        QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, start), Q_ARG(int, end));
    }
    const QString fits = within(pasted, int(left));
    QMetaObject::invokeMethod(m_target, "insert", Q_ARG(int, start), Q_ARG(QString, fits));
    m_target->setProperty("cursorPosition", start + int(fits.size()));
    setCut(true);
    return true;
}

// A drop of more text than fits reaches the field cut to the room left, at the point of the
// drop as the field places any drop. Answers whether it did.
bool TextLengthGuard::dropWithin(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!editable() || !data || !data->hasText() || event->source() == m_target)
        return false;
    const QString dropped = data->text();
    const qsizetype left = room(false);
    if (dropped.size() <= left)
        return false;
    QMimeData fits;
    fits.setText(within(dropped, int(left)));
    QDropEvent cut(event->position(), event->possibleActions(), &fits, event->buttons(), event->modifiers());
    cut.setDropAction(event->proposedAction());
    {
        const QScopedValueRollback forwarding(m_forwarding, true);
        QCoreApplication::sendEvent(m_target, &cut);
    }
    event->setDropAction(cut.dropAction());
    event->setAccepted(cut.isAccepted());
    setCut(true);
    return true;
}

// Where a TextInput's own cut at its maximum (by UTF-16 units) left the first half of a
// character, or -1.
static qsizetype halfCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i).isHighSurrogate() && (i + 1 == text.size() || !text.at(i + 1).isLowSurrogate()))
            return i;
    return -1;
}

bool TextLengthGuard::keepsHalfCharacter(qsizetype shown) const
{
    return shown == m_limit && takesMaximumLength() && halfCharacter(m_target->property("text").toString()) >= 0;
}

void TextLengthGuard::onTextChanged()
{
    if (!m_target)
        return;
    const qsizetype shown = length();
    if (shown > m_limit || keepsHalfCharacter(shown)) {
        // Later, not inside the change: the text may be arriving through the field's binding.
        if (!m_cutting) {
            m_cutting = true;
            QMetaObject::invokeMethod(this, &TextLengthGuard::cutToLimit, Qt::QueuedConnection);
        }
    } else if (shown < m_limit) {
        setCut(false);
    }
}

void TextLengthGuard::cutToLimit()
{
    m_cutting = false;
    if (!m_target)
        return;
    const qsizetype shown = length();
    const QString text = m_target->property("text").toString();
    qsizetype from = 0;
    qsizetype to = 0;
    if (shown > m_limit) {
        from = within(text, m_limit).size();
        to = shown;
    } else if (keepsHalfCharacter(shown)) {
        from = halfCharacter(text);
        to = from + 1;
    } else {
        return;
    }
    // Removing the tail (or the half character) keeps the field's bindings and its undo history.
    {
        const QScopedValueRollback trimming(m_trimming, true);
        QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, int(from)), Q_ARG(int, int(to)));
    }
    setCut(true);
}
