#pragma once

#include "backend/AccountSession.h"
#include "classes/LectureResourcesModel.h"
#include "classes/MacPDFController.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

class PdfDocument;

// The rules of the material reader: one lecture material shown from its fetched bytes (a PPTX
// through its PDF preview), its page bar, the turn to a requested page, and "Download", which
// saves the uploaded file where the user picks. The page bar and the document view meet in the
// reader's `MacPDFController`: the view reports its page and width to it and turns pages on its
// `goRequested`.
class MacMaterialReaderModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // Set from QML: the lecture's materials (whose session and owner the file requests name) and
    // the account they are fetched for.
    Q_PROPERTY(LectureResourcesModel *resources READ resources WRITE setResources NOTIFY dependenciesChanged)
    Q_PROPERTY(AccountSession *account READ account WRITE setAccount NOTIFY dependenciesChanged)

    Q_PROPERTY(QString documentId READ documentId NOTIFY documentChanged)
    Q_PROPERTY(QString name READ name NOTIFY documentChanged)
    Q_PROPERTY(QString format READ format NOTIFY documentChanged)
    Q_PROPERTY(bool isSlides READ isSlides NOTIFY documentChanged)

    Q_PROPERTY(State state READ state NOTIFY contentChanged)
    Q_PROPERTY(QObject *pdf READ pdfObject NOTIFY contentChanged)
    Q_PROPERTY(int pdfPageCount READ pdfPageCount NOTIFY contentChanged)
    // The widest page's width in points, for the scale that fits the view's width.
    Q_PROPERTY(qreal widestPage READ widestPage NOTIFY contentChanged)
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // A failed download or save while the document is shown: the content area keeps the
    // document, so the top bar carries the sentence.
    Q_PROPERTY(QString barError READ barError NOTIFY contentChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY documentChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(QString downloadTitle READ downloadTitle NOTIFY savingChanged)

    // The page bar's controller, linked to the document view.
    Q_PROPERTY(MacPDFController *controller READ controller CONSTANT)
    Q_PROPERTY(QString counterText READ counterText NOTIFY pageChanged)
    Q_PROPERTY(QString previousLabel READ previousLabel NOTIFY documentChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY documentChanged)

public:
    enum State { Loading, Failed, Shown };
    Q_ENUM(State)

    // The turn to a requested page waits this many times, this long each, for the document view.
    static constexpr int viewChecks = 20;
    static constexpr int viewCheckMs = 100;

    struct Deps
    {
        // The bytes of a material's uploaded file, or of the PDF preview of a PPTX when `preview`;
        // throws an error carrying the sentence to show.
        std::function<QCoro::Task<QByteArray>(QString documentId, bool preview)> fetch;
        // Asks where to save a file proposed under `baseName`; an empty path: cancelled.
        std::function<QCoro::Task<QString>(QString baseName, QString format)> chooseDestination;
        // Waits the given milliseconds; a timer when empty.
        std::function<QCoro::Task<>(qint64 ms)> wait;
    };

    // Made from QML: the host hands the fetch (`setFetcher`) before it opens a material.
    explicit MacMaterialReaderModel(QObject *parent = nullptr);
    MacMaterialReaderModel(Deps deps, QObject *parent = nullptr);
    ~MacMaterialReaderModel() override;

    LectureResourcesModel *resources() const { return m_resources; }
    void setResources(LectureResourcesModel *resources);
    AccountSession *account() const { return m_account; }
    void setAccount(AccountSession *account);

    // Shows a material. Another id starts over with the state of a new reader and loads it; the
    // same id only takes the material's current name, format and stored page count.
    Q_INVOKABLE void open(const QString &documentId, const QString &name, const QString &format, int pageCount);
    // A request to turn to `page` of `documentId`; `requestId` tells two requests apart.
    Q_INVOKABLE void request(const QString &requestId, const QString &documentId, int page);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void download();

    QString documentId() const { return m_documentId; }
    QString name() const { return m_name; }
    QString format() const { return m_format; }
    bool isSlides() const { return m_format == QLatin1String("pptx"); }
    State state() const;
    PdfDocument *pdf() const { return m_pdf.get(); }
    QObject *pdfObject() const;
    int pdfPageCount() const;
    qreal widestPage() const;
    QString error() const { return m_error; }
    QString barError() const { return m_pdf ? m_error : QString(); }
    QString progressText() const;
    bool saving() const { return m_saving; }
    QString downloadTitle() const;
    MacPDFController *controller() { return &m_controller; }
    QString counterText() const;
    QString previousLabel() const;
    QString nextLabel() const;

    // The name the save dialog proposes: the material's name without any folder part.
    static QString saveBaseName(const QString &name, const QString &format);

    QCoro::Task<> load();
    QCoro::Task<> save();
    QCoro::Task<> turnToRequest();

signals:
    void dependenciesChanged();
    void documentChanged();
    void contentChanged();
    void savingChanged();
    void pageChanged();

private:
    struct Request
    {
        QString id;
        QString documentId;
        int page = 0;
    };

    void startOver();
    void setError(const QString &error);
    void setSaving(bool saving);
    QCoro::Task<> wait(qint64 ms);

    QCoro::Task<QByteArray> fetchFromBackend(QString documentId, bool preview);

    Deps m_deps;
    QPointer<LectureResourcesModel> m_resources;
    QPointer<AccountSession> m_account;
    QString m_documentId;
    QString m_name;
    QString m_format;
    int m_storedPageCount = 0;
    // Bumped when the reader starts over: work begun for an earlier material drops its result.
    quint64 m_generation = 0;

    std::unique_ptr<PdfDocument> m_pdf;
    std::optional<QByteArray> m_original;
    QString m_error;
    bool m_saving = false;

    MacPDFController m_controller;
    std::optional<Request> m_request;
};
