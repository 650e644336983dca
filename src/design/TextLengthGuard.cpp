#include "design/TextLengthGuard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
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
    emit limitChanged();
    onTextChanged();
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
    if (watched == m_target && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste) && pasteWithin())
        return true;
    return QObject::eventFilter(watched, event);
}

// Pastes the clipboard's text cut to the room left, when all of it would not fit; answers
// whether it did (else the field pastes as usual).
bool TextLengthGuard::pasteWithin()
{
    if (!m_target || m_target->property("readOnly").toBool() || !m_target->property("enabled").toBool())
        return false;
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    const QString pasted = clipboard->text();
    const int start = m_target->property("selectionStart").toInt();
    const int end = m_target->property("selectionEnd").toInt();
    const qsizetype room = std::max<qsizetype>(0, m_limit - (length() - (end - start)));
    if (pasted.size() <= room)
        return false;
    const QString fits = within(pasted, int(room));
    if (end > start)
        QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, start), Q_ARG(int, end));
    QMetaObject::invokeMethod(m_target, "insert", Q_ARG(int, start), Q_ARG(QString, fits));
    m_target->setProperty("cursorPosition", start + int(fits.size()));
    setCut(true);
    return true;
}

void TextLengthGuard::onTextChanged()
{
    if (!m_target)
        return;
    const qsizetype shown = length();
    if (shown > m_limit) {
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
    const qsizetype shown = length();
    if (!m_target || shown <= m_limit)
        return;
    // Removing the tail keeps the field's bindings and its undo history.
    const QString text = m_target->property("text").toString();
    const int keep = int(within(text, m_limit).size());
    QMetaObject::invokeMethod(m_target, "remove", Q_ARG(int, keep), Q_ARG(int, int(shown)));
    setCut(true);
}
