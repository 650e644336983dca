#pragma once

#include "backend/projects/ProjectRecords.h"

#include <QObject>
#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QVariantList>
#include <functional>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The project information sheet: the counts, the content language and when the project last
// changed, as the screen's row was when the sheet opened; an administrator's language row
// opens the language menu and hands a new choice back. Main thread only.
class ProjectInfoSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the project screen's model.")
    Q_PROPERTY(QString title READ title NOTIFY loaded)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY loaded)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY loaded)
    Q_PROPERTY(int sheetHeight READ sheetHeight NOTIFY loaded)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY loaded)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY loaded)
    Q_PROPERTY(bool choosesLanguage READ choosesLanguage NOTIFY loaded)
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY languageChanged)
    Q_PROPERTY(bool showLanguage READ showLanguage WRITE setShowLanguage NOTIFY languageChanged)

public:
    static constexpr int width = 420;

    // Reads a stored date (ISO-8601 or "yyyy-MM-dd") in a zone; none when it is no date.
    using DateReader = std::function<std::optional<QDateTime>(const QString &text, const QTimeZone &zone)>;

    explicit ProjectInfoSheetModel(DateReader readDate = {}, QObject *parent = nullptr);

    // The sheet is shown for this row; an administrator deletes and picks the language.
    void load(const ProjectRowData &project, bool administers);

    // "Mar 4, 2:05 PM" in the given zone, in fixed English whatever the user's language; a text
    // that is no date comes back unchanged.
    QString formatDate(const QString &value, const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    QString updatedText(const std::optional<ProjectCloudSnapshot> &snapshot,
                        const QTimeZone &zone = QTimeZone::systemTimeZone()) const;
    static int sheetHeight(bool canDelete, bool hasUpdated);

    QString title() const;
    QVariantList rows() const;
    QString updatedText() const { return updatedText(m_project.cloud); }
    int sheetHeight() const { return sheetHeight(canDelete(), !updatedText().isEmpty()); }
    bool canDelete() const { return m_administers; }
    QString deleteTitle() const;
    bool choosesLanguage() const { return m_administers; }
    QString language() const { return m_language; }
    QString languageLabel() const;
    bool showLanguage() const { return m_showLanguage; }
    void setShowLanguage(bool show);

    // The language row: a click, and the menu opens or closes.
    Q_INVOKABLE void tapLanguage();
    // A choice in the menu: a click, the menu closes shortly after, and a new code is handed on.
    Q_INVOKABLE void pickLanguage(const QString &code);

signals:
    void loaded();
    void languageChanged();
    // An administrator picked a language other than the one shown.
    void languageChosen(const QString &code);

private:
    DateReader m_readDate;
    ProjectRowData m_project;
    bool m_administers = false;
    QString m_language;
    bool m_showLanguage = false;
};
