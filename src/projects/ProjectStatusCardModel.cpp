/*
 * Holds the status card's text and busy flag and derives the rest on each read, so one signal,
 * sent on real changes, serves every property.
 */
#include "projects/ProjectStatusCardModel.h"

void ProjectStatusCardModel::setText(const QString &text)
{
    if (m_text != text) {
        m_text = text;
        emit changed();
    }
}

void ProjectStatusCardModel::setBusy(bool busy)
{
    if (m_isBusy != busy) {
        m_isBusy = busy;
        emit changed();
    }
}

QString ProjectStatusCardModel::iconName() const
{
    if (m_isBusy)
        return {};
    return isError() ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("folder");
}

// When not busy, "Sign in first" is a notice and "sign in first" an error.
bool ProjectStatusCardModel::isError(const QString &text, bool isBusy)
{
    // The sign-in prompts are notices, not failures; the test is case-sensitive.
    return !isBusy && !text.isEmpty() && text != noProjectsText && !text.startsWith(QLatin1String("Sign in"));
}
