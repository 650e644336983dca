#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <type_traits>
#include <utility>

// A long text that a record holds for a while and reads now and then (a session's transcript):
// kept in the smaller of its two forms, UTF-8 where that is shorter (Latin scripts, half the
// bytes of UTF-16) and UTF-16 where it is not (most of CJK). Reading it as a QString converts a
// UTF-8 one each time; copies share it either way.
class CompactText
{
public:
    CompactText() = default;
    CompactText(const QString &text); // NOLINT(google-explicit-constructor): a record's field takes a text
    template<typename Text>
        requires(std::is_constructible_v<QString, Text> && !std::is_same_v<std::remove_cvref_t<Text>, QString>
                 && !std::is_same_v<std::remove_cvref_t<Text>, CompactText>)
    CompactText(Text &&text) : CompactText(QString(std::forward<Text>(text))) // NOLINT(google-explicit-constructor)
    {
    }

    QString toString() const { return m_utf8.isNull() ? m_utf16 : QString::fromUtf8(m_utf8); }
    operator QString() const { return toString(); } // NOLINT(google-explicit-constructor)

    bool isEmpty() const { return m_utf8.isEmpty() && m_utf16.isEmpty(); }
    void clear() { *this = CompactText(); }
    // Empty or white space only, as trimmed() would leave it empty.
    bool isBlank() const;
    // The bytes its text takes.
    qsizetype heldBytes() const { return m_utf8.isNull() ? m_utf16.size() * qsizetype(sizeof(QChar)) : m_utf8.size(); }
    // Equal texts take the same form, so their forms compare.
    bool operator==(const CompactText &other) const = default;
    bool operator==(const QString &other) const { return toString() == other; }
    // The same stored text, not only an equal one (a copy of it): true without reading it.
    bool isSharedWith(const CompactText &other) const;

    friend size_t qHash(const CompactText &text, size_t seed = 0)
    {
        return text.m_utf8.isNull() ? qHash(text.m_utf16, seed) : qHash(text.m_utf8, seed);
    }

private:
    QByteArray m_utf8; // null when the text is in m_utf16
    QString m_utf16;
};
