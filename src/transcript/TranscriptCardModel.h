#pragma once

#include "backend/models/NativeSessionRecord.h"
#include "design/TranscriptTime.h"
#include "platform/KeyedListModel.h"
#include "transcript/TranscriptRows.h"
#include "transcript/TranscriptSearch.h"
#include "transcript/TranscriptSpeakerNames.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

class AccountSession;
class NativeSessionStore;
class SessionPlaybackCoordinator;
class TranscriptSpeakerNamesSheetModel;

// Which way the current row lies from what is on screen.
enum class TranscriptReturnDirection { up, down };

// The state of the floating return button the session screen shows; hidden is {false, down}.
struct TranscriptFollowOverlayState
{
    bool isVisible = false;
    TranscriptReturnDirection direction = TranscriptReturnDirection::down;
    bool operator==(const TranscriptFollowOverlayState &) const = default;
};

// One listed row as the view draws it: which row (of which build of the rows), and what its
// highlighting depends on. Kept small, since a filter change moves thousands of them.
struct TranscriptListRow
{
    QString id;
    int index = 0;           // into the card's rows
    quint32 generation = 0;  // of the card's rows
    QString query;           // trimmed search text
    bool isActive = false;
    bool isFound = false;
    bool showsTime = false;
    double wordTime = 0;     // the playback time, for the active row only
    bool operator==(const TranscriptListRow &) const = default;
};

// The transcript card of one session: rows, search, speaker filter, naming, follow mode during
// playback, jumps to a time and returns to the current row. Every rule lives here; the view
// reports what it laid out (viewport height, frames of the rows it created) and scrolls where
// scrollRequested says. Main thread only.
class TranscriptCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the screen that shows the transcript")
    Q_PROPERTY(QAbstractItemModel *rows READ rowsModel CONSTANT)
    Q_PROPERTY(bool hasRows READ hasRows NOTIFY contentChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchTextChanged)
    Q_PROPERTY(QString matchCountText READ matchCountText NOTIFY contentChanged)
    Q_PROPERTY(QStringList speakerFilterNames READ speakerFilterNames NOTIFY contentChanged)
    Q_PROPERTY(QString selectedSpeaker READ selectedSpeaker WRITE setSelectedSpeaker NOTIFY selectedSpeakerChanged)
    Q_PROPERTY(bool canNameSpeakers READ canNameSpeakers NOTIFY contentChanged)
    Q_PROPERTY(QString namingButtonTitle READ namingButtonTitle NOTIFY contentChanged)
    Q_PROPERTY(TranscriptSpeakerNamesSheetModel *namesSheet READ namesSheet NOTIFY namesSheetChanged)
    Q_PROPERTY(bool followOverlayVisible READ followOverlayVisible NOTIFY followOverlayChanged)
    // 0 up, 1 down.
    Q_PROPERTY(int followOverlayDirection READ followOverlayDirectionValue NOTIFY followOverlayChanged)
    Q_PROPERTY(bool autoFollow READ autoFollow NOTIFY autoFollowChanged)
    Q_PROPERTY(QString foundRowId READ foundRowId NOTIFY foundRowIdChanged)
public:
    enum Role { RowIdRole = Qt::UserRole + 1 };

    using RecordSource = std::function<std::optional<NativeSessionRecord>()>;
    using SaveSpeakerNames =
        std::function<QCoro::Task<QMap<QString, QString>>(NativeSessionRecord record, QMap<QString, QString> names)>;

    struct Dependencies
    {
        RecordSource record;
        SessionPlaybackCoordinator *playback = nullptr;
        AccountSession *account = nullptr;
        NativeSessionStore *sessions = nullptr; // reloaded after names are saved
        SaveSpeakerNames saveSpeakerNames;      // a sessions client over `account` when unset
        // The rows (and their folded search texts) are built on a worker thread and land on a
        // later turn, ready to show; the screens set it. Unset, they are built in the call.
        bool buildOffThread = false;
    };

    // What building the rows of a record makes; pure, safe on any thread.
    struct BuiltRows
    {
        QList<TranscriptRow> rows;
        QStringList folded; // each row's search text, folded
        QStringList filterNames; // the speaker filter's choices
        QList<TranscriptSpeakerToName> speakers; // the generic labels the user may name
        bool hasSegments = false;
        bool unchanged = false; // the same rows as `current`
    };
    static BuiltRows buildRows(const std::optional<NativeSessionRecord> &record, const TranscriptRules::Names &names,
                               const QList<TranscriptRow> &current, bool currentHasSegments);

    explicit TranscriptCardModel(Dependencies deps, QObject *parent = nullptr);
    ~TranscriptCardModel() override;

    // ---- Rows, search and filter -----------------------------------------------------------
    QAbstractItemModel *rowsModel() const;
    const QList<TranscriptRow> &allRows() const { return m_rows; }
    QList<TranscriptRow> visibleRows() const;
    bool hasRows() const { return !m_rows.isEmpty(); }
    // Rows are being built off the main thread for the first time or again.
    bool isBuilding() const { return m_building; }
    QString emptyText() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool searching() const { return !m_searchText.trimmed().isEmpty(); }
    QString matchCountText() const;
    QStringList speakerFilterNames() const;
    QString selectedSpeaker() const { return m_selectedSpeaker; }
    void setSelectedSpeaker(const QString &name);
    std::optional<TranscriptRow> activeRow() const;
    QString foundRowId() const { return m_foundRowId.value_or(QString()); }
    bool autoFollow() const { return m_autoFollow; }

    // ---- Naming ----------------------------------------------------------------------------
    bool canNameSpeakers() const;
    QString namingButtonTitle() const;
    TranscriptRules::Names namesInForce() const;
    TranscriptSpeakerNamesSheetModel *namesSheet() const { return m_sheet; }
    Q_INVOKABLE void openSpeakerNames();
    // The card's save: merges with the names of speakers the sheet did not list, sends the whole
    // map, shows what the server kept at once, then reloads the session list.
    QCoro::Task<> saveSpeakerNames(TranscriptRules::Names names);

    // ---- Follow mode and the return button -------------------------------------------------
    TranscriptFollowOverlayState followOverlay() const { return m_overlay; }
    bool followOverlayVisible() const { return m_overlay.isVisible; }
    int followOverlayDirectionValue() const { return int(m_overlay.direction); }
    std::optional<TranscriptReturnDirection> returnDirection() const;
    bool shouldShowReturnOverlay() const;

    using Frames = QHash<QString, std::pair<double, double>>; // row id: top, bottom
    // Where the active row lies from the band M from the list's top and bottom; none when in view
    // or unknown. `position` gives a row's place among the visible rows, -1 when not listed.
    static std::optional<TranscriptReturnDirection> returnDirection(
        const QString &activeId, const std::function<int(const QString &)> &position, double viewportHeight,
        const Frames &frames, const TranscriptFollowOverlayState &overlay);

    // What the view reports.
    Q_INVOKABLE void setViewportHeight(double height);
    // [{id, top, bottom}] of the rows laid out now, in the list's coordinates.
    Q_INVOKABLE void setRowFrames(const QVariantList &frames);
    Q_INVOKABLE void userDragged();
    Q_INVOKABLE void submitSearch();
    Q_INVOKABLE void clearSearch();
    // The return button was pressed.
    Q_INVOKABLE void requestReturn();
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();

    // From the host: a jump (new id: a new jump) and a quoted text to find.
    void setJump(const std::optional<TranscriptJump> &jump);
    void setSourceQuery(const std::optional<QString> &query);
    // The record may have changed: rows are built again.
    void refresh();

    void reveal(const TranscriptJump &jump);
    void returnToCurrentTranscript();
    void syncFollowOverlayState();

signals:
    void contentChanged();
    void searchTextChanged();
    void selectedSpeakerChanged();
    void namesSheetChanged();
    void followOverlayChanged();
    void autoFollowChanged();
    void foundRowIdChanged();
    // Centre the visible row at this place, animated.
    void scrollRequested(int index, const QString &rowId);

private:
    QList<KeyedListModel<TranscriptListRow>::Role> listRoles();
    void rebuild();
    void applyBuilt(BuiltRows built);
    static QStringList filterNamesOf(const QList<TranscriptRow> &rows);
    QList<TranscriptSpeakerToName> speakersToName(const std::optional<NativeSessionRecord> &record) const;
    void refilter();
    void applyListRows();
    void setAutoFollow(bool follow);
    void setOverlay(const TranscriptFollowOverlayState &state);
    void scrollTo(const QString &rowId);
    void requestScroll(const QString &rowId);
    void requestScrollToFirstSearchMatch();
    void onCurrentTimeChanged();
    void onPlayingChanged();
    void onActiveRowChanged();
    bool playing() const;
    double currentTime() const;
    QString activeId() const;
    int visiblePosition(const QString &rowId) const;
    bool noSearchNoFilter() const { return !searching() && m_selectedSpeaker.isEmpty(); }

    Dependencies m_deps;
    QPointer<SessionPlaybackCoordinator> m_playback;

    QList<TranscriptRow> m_rows;
    quint64 m_buildSerial = 0;
    bool m_building = false;
    bool m_revealWhenBuilt = false;
    quint32 m_generation = 0;
    bool m_hasSegments = false;
    QStringList m_foldedHaystacks;
    // Of the last build: read by the header whenever the content changes, too long a walk over
    // thousands of rows to repeat on this thread.
    QStringList m_filterNames;
    std::optional<QList<TranscriptSpeakerToName>> m_speakers;
    QList<int> m_visible; // indexes into m_rows
    QHash<QString, int> m_visiblePosition;
    QString m_lastActiveId;
    int m_activeIndex = -1;

    bool m_autoFollow = true;
    std::optional<QString> m_foundRowId;
    QString m_searchText;
    QString m_selectedSpeaker;
    std::optional<QString> m_scrollTargetId;
    Frames m_rowFrames;
    double m_viewportHeight = 0;
    TranscriptFollowOverlayState m_overlay;
    std::optional<TranscriptRules::Names> m_savedNames;
    std::optional<TranscriptJump> m_jump;
    std::optional<QString> m_sourceQuery;
    TranscriptSpeakerNamesSheetModel *m_sheet = nullptr;
    quint64 m_returnSerial = 0;
    // Last, so it goes first: its roles read the rows above.
    std::unique_ptr<KeyedListModel<TranscriptListRow>> m_list;
};
