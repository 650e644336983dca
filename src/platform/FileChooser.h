#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <optional>

// What the user is asked to pick, the same for every chooser (the desktop portal, the widget
// dialog, a test's fake).
struct FileChooserRequest
{
    enum class Mode { OpenFile, OpenFiles, SaveFile };
    Mode mode = Mode::OpenFile;
    QString title;           // the chooser's window title
    QString acceptLabel;     // the accept button; empty: the chooser's own word
    QStringList nameFilters; // "Documents (*.pdf *.PDF)", the first one selected
    QString folder;          // where it opens; empty: the user's own folder for the kind
    QString suggestedName;   // saving: the proposed file name, without a folder
    // Which of the user's folders it opens in when no folder is given: the one last picked from
    // for the kind, else the XDG folder that fits (music for audio, documents for other files).
    enum class Kind { Files, Audio };
    Kind kind = Kind::Files;

    bool operator==(const FileChooserRequest &) const = default;
};

namespace FileChooser {
// The picked files as file URLs; an empty list when the user cancelled or nothing could be shown.
using Chosen = std::function<void(QList<QUrl>)>;
using Chooser = std::function<void(const FileChooserRequest &, Chosen)>;

// "Label (*.a *.A *.b *.B)": every suffix in lower and upper case, since choosers match
// patterns case-sensitively and cameras and scanners name files "IMG_0412.JPG".
QString nameFilter(const QString &label, const QStringList &suffixes);
// The same filters with every "*.suffix" pattern also offered in the other case.
QStringList withBothCases(const QStringList &filters);
// "Label (*.a *.b)" as its label and its patterns; a filter without parentheses is all patterns
// and no label.
std::pair<QString, QStringList> splitNameFilter(const QString &filter);

// Asks the chooser the picker service installed (patterns in both cases); `chosen` runs once,
// later, from the event loop. Nothing installed: cancelled.
void choose(FileChooserRequest request, Chosen chosen);
void setChooser(Chooser chooser);
bool hasChooser();
} // namespace FileChooser

class QDBusArgument;

// The desktop portal's file chooser (org.freedesktop.portal.FileChooser) over the session bus.
namespace FileChooserPortal {
// One entry of the "filters" option, a(sa(us)): its label and (type, pattern) rules, type 0 a
// glob, 1 a MIME type.
struct Filter
{
    QString label;
    QList<std::pair<uint, QString>> rules;
    bool operator==(const Filter &) const = default;
};
QList<Filter> filters(const FileChooserRequest &request);

// True when a portal runs, or can be started, on the session bus.
bool available();
// The portal call's method ("OpenFile" or "SaveFile") and options for the request.
QString method(const FileChooserRequest &request);
QVariantMap options(const FileChooserRequest &request, const QString &handleToken);
// The picked files from a Response signal's arguments: empty when the user cancelled, nullopt
// when the portal failed (response 2), so the caller may fall back to another chooser.
std::optional<QList<QUrl>> results(uint response, const QVariantMap &results);
// Opens the chooser. `chosen` runs once with the picked files (empty when cancelled);
// `failed` runs instead when the portal does not answer the call or reports a failure.
void open(const FileChooserRequest &request, FileChooser::Chosen chosen, std::function<void()> failed);
} // namespace FileChooserPortal

QDBusArgument &operator<<(QDBusArgument &out, const FileChooserPortal::Filter &filter);
const QDBusArgument &operator>>(const QDBusArgument &in, FileChooserPortal::Filter &filter);
Q_DECLARE_METATYPE(FileChooserPortal::Filter)
