#pragma once

#include <QString>

#include <optional>

// The lines shown for a recording whose save failed, and the rules that make them.
namespace SaveFailureText {

inline const QString offline = QStringLiteral("No internet. Saves when you're back online.");
inline const QString busy = QStringLiteral("Server busy. Trying again.");
inline const QString signIn = QStringLiteral("Sign in again to save this recording.");
inline const QString audioMissing = QStringLiteral("The audio file is missing from this computer.");

// The status line for a stored failure text; retrying tells whether saving is tried again by
// itself. Empty when there is nothing to show.
QString line(const QString &text, bool retrying);

// A short plain sentence made from a server's error text, or absent when the text is technical.
std::optional<QString> serverSentence(const QString &text);

} // namespace SaveFailureText
