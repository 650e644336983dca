/*
 * Answers an information sheet's properties from a copy of one project row taken by load(), so
 * later changes to the project show only after another load(). The language is held apart from
 * that copy: pickLanguage() changes it at once, announces it with languageChosen and leaves the
 * copied row as it was. An optional date reader turns stored times into text; without it the
 * stored text is shown.
 */
#include "projects/ProjectInfoSheetModel.h"

#include "account/AccountRecords.h"
#include "platform/LocalizedDateFormat.h"
#include "design/TovrinClick.h"
#include "projects/ProjectDetailViewModel.h"

#include <QLocale>
#include <QTimer>

namespace {

QVariantMap row(const QString &icon, const QString &title, const QString &value, bool chevron = false)
{
    return {{QStringLiteral("icon"), icon}, {QStringLiteral("title"), title}, {QStringLiteral("value"), value},
            {QStringLiteral("chevron"), chevron}};
}

} // namespace

ProjectInfoSheetModel::ProjectInfoSheetModel(DateReader readDate, QObject *parent)
    : QObject(parent), m_readDate(std::move(readDate))
{
}

void ProjectInfoSheetModel::load(const ProjectRowData &project, bool administers)
{
    m_project = project;
    m_administers = administers;
    m_language = project.cloud ? project.cloud->contentLanguage : QString();
    m_showLanguage = false;
    // loaded covers the sheet's other properties; the language, its label and the menu state
    // notify through languageChanged, so both are needed.
    emit loaded();
    emit languageChanged();
}

QString ProjectInfoSheetModel::formatDate(const QString &value, const QTimeZone &zone) const
{
    const std::optional<QDateTime> date = m_readDate ? m_readDate(value, zone) : std::nullopt;
    if (!date)
        return value;
    return LocalizedDateFormat::fixedEnglish().toString(date->toTimeZone(zone), QStringLiteral("MMM d, h:mm AP"));
}

QString ProjectInfoSheetModel::updatedText(const std::optional<ProjectCloudSnapshot> &snapshot, const QTimeZone &zone) const
{
    if (!snapshot)
        return {};
    if (!snapshot->updatedDisplay.isEmpty())
        return snapshot->updatedDisplay;
    return formatDate(snapshot->updatedAt, zone);
}

int ProjectInfoSheetModel::sheetHeight(bool canDelete, bool hasUpdated)
{
    // The updated row adds 34 and being able to delete adds 56: 268 with neither, 268 + 34 + 56 =
    // 358 with both.
    if (canDelete)
        return hasUpdated ? 358 : 324;
    return hasUpdated ? 302 : 268;
}

QString ProjectInfoSheetModel::title() const
{
    return ProjectDetailViewModel::shownTitle(m_project.title);
}

QString ProjectInfoSheetModel::deleteTitle() const
{
    return m_project.isClass() ? QStringLiteral("Delete class") : QStringLiteral("Delete project");
}

QString ProjectInfoSheetModel::languageLabel() const
{
    // The two differ only after a pick: an administrator sees the picked code's label, others the
    // loaded row's.
    return NativeContentLanguage::label(m_administers ? m_language
                                                      : (m_project.cloud ? m_project.cloud->contentLanguage : QString()));
}

QVariantList ProjectInfoSheetModel::rows() const
{
    const auto &cloud = m_project.cloud;
    // Takes a pointer to one of the snapshot's lists and gives its size as text, "0" without a
    // snapshot.
    const auto count = [&cloud](auto member) { return cloud ? QString::number((*cloud.*member).size()) : QStringLiteral("0"); };
    QVariantList rows{
        row(QStringLiteral("rectangle.stack"), m_project.isClass() ? QStringLiteral("Lectures") : QStringLiteral("Meetings"),
            count(&ProjectCloudSnapshot::sessions)),
        row(QStringLiteral("doc.text"), QStringLiteral("Files"), count(&ProjectCloudSnapshot::files)),
        row(QStringLiteral("person.2"), QStringLiteral("Members"), count(&ProjectCloudSnapshot::members)),
        row(QStringLiteral("checkmark.square"), QStringLiteral("Contributions"),
            QString::number(cloud ? cloud->openTaskCount() : 0)),
        row(QStringLiteral("globe"), QStringLiteral("Language"), languageLabel(), m_administers),
    };
    // Left out when empty, the same test sheetHeight() uses, so height and row count agree.
    const QString updated = updatedText();
    if (!updated.isEmpty())
        rows.append(row(QStringLiteral("clock"), QStringLiteral("Updated"), updated));
    return rows;
}

void ProjectInfoSheetModel::setShowLanguage(bool show)
{
    if (m_showLanguage == show)
        return;
    m_showLanguage = show;
    emit languageChanged();
}

void ProjectInfoSheetModel::tapLanguage()
{
    TovrinClick::play();
    setShowLanguage(!m_showLanguage);
}

void ProjectInfoSheetModel::pickLanguage(const QString &code)
{
    TovrinClick::play();
    // Bound to this model, so a pending close is dropped if the model goes first. It sets false
    // rather than toggling, so an already closed menu stays closed.
    QTimer::singleShot(120, this, [this] { setShowLanguage(false); });
    // Picking the current language still closes the menu but announces nothing.
    if (code == m_language)
        return;
    m_language = code;
    emit languageChanged(); // the language row shows the new label
    emit languageChosen(code);
}
