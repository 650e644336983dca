#pragma once

#include "TranscriptTime.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The rules of the chat rich-text view: which path a text takes (plain text, or the renderer
// page), the key under which its rendered height is remembered, and the height to lay it out at.
class ChatRichTextViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY inputsChanged)
    Q_PROPERTY(qreal fontSize READ fontSize WRITE setFontSize NOTIFY inputsChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY inputsChanged)
    Q_PROPERTY(QVariant timeTarget READ timeTarget WRITE setTimeTarget NOTIFY inputsChanged)
    // The last height the page reported for this view; -1 while there is none.
    Q_PROPERTY(qreal height READ height WRITE setHeight NOTIFY heightChanged)

    Q_PROPERTY(bool linksTimes READ linksTimes NOTIFY inputsChanged)
    Q_PROPERTY(bool rendered READ rendered NOTIFY inputsChanged)
    Q_PROPERTY(QString cacheKey READ cacheKey NOTIFY inputsChanged)
    Q_PROPERTY(QVariant effectiveTimeTarget READ effectiveTimeTarget NOTIFY inputsChanged)
    Q_PROPERTY(qreal frameHeight READ frameHeight NOTIFY frameHeightChanged)

public:
    enum class Mode { Chat, Study };

    explicit ChatRichTextViewModel(QObject *parent = nullptr);

    static Mode modeFrom(const QString &text);
    static QString modeName(Mode mode);
    static bool needsRendering(const QString &text, Mode mode);
    static bool containsTime(const QString &text);
    static bool usesRenderedPath(const QString &text, Mode mode, bool linksTimes, bool pageAvailable);
    static QString cacheKey(Mode mode, qreal fontSize, bool linksTimes, const QString &markdown);
    // The height to lay the web view out at, never below 1.
    static constexpr qreal maxFrameHeight = 16000;
    static qreal frameHeight(std::optional<qreal> state, std::optional<qreal> cached, qreal fontSize);

    QString markdown() const { return m_markdown; }
    void setMarkdown(const QString &v);
    qreal fontSize() const { return m_fontSize; }
    void setFontSize(qreal v);
    QString mode() const { return modeName(m_mode); }
    void setMode(const QString &v);
    QVariant timeTarget() const { return m_timeTargetValue; }
    void setTimeTarget(const QVariant &v);
    qreal height() const { return m_height.value_or(-1); }
    void setHeight(qreal v);

    bool linksTimes() const;
    bool rendered() const;
    QString cacheKey() const;
    QVariant effectiveTimeTarget() const;
    qreal frameHeight() const;

signals:
    void inputsChanged();
    void heightChanged();
    void frameHeightChanged();

private:
    QString m_markdown;
    qreal m_fontSize = 15;
    Mode m_mode = Mode::Chat;
    QVariant m_timeTargetValue;
    std::optional<TranscriptTimeTarget> m_timeTarget;
    std::optional<qreal> m_height;
};
