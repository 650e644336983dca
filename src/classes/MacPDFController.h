#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PdfDocument;

// Links the material reader's page bar to the document view: the page in view and the page
// count (as the view reports them), turning to a page, and the view's zoom. The reader owns one
// for its lifetime and resets it when it starts over with another material.
class MacPDFController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The material reader owns its page controller.")

    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageChanged)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY pageChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY pageChanged)
    // Set by the document view while it is on screen (only while a document is shown).
    Q_PROPERTY(bool viewAttached READ viewAttached WRITE setViewAttached NOTIFY viewChanged)
    Q_PROPERTY(bool autoScales READ autoScales NOTIFY viewChanged)
    Q_PROPERTY(qreal scaleFactor READ scaleFactor NOTIFY viewChanged)

public:
    // The scale range of the document view.
    static constexpr qreal minimumScale = 0.25;
    static constexpr qreal maximumScale = 5.0;

    explicit MacPDFController(QObject *parent = nullptr);

    // The document in view; none detaches the view.
    void setDocument(PdfDocument *document);
    // The state of a new controller: page 1 of 0, no view, automatic scaling.
    void reset();

    // Turns the view to a 1-based page; nothing without a view or outside the document.
    Q_INVOKABLE void go(int page);
    Q_INVOKABLE void goPrevious() { go(m_page - 1); }
    Q_INVOKABLE void goNext() { go(m_page + 1); }
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void fitWidth();
    // The document view reports the page in view (0-based, -1 for none), and the scale that
    // fits its width.
    Q_INVOKABLE void syncView(int pageIndex);
    Q_INVOKABLE void setFitScale(qreal scale);

    int page() const { return m_page; }
    int pageCount() const { return m_pageCount; }
    bool canGoPrevious() const { return m_page >= 2; }
    bool canGoNext() const { return m_page < m_pageCount; }
    bool viewAttached() const { return m_viewAttached; }
    void setViewAttached(bool attached);
    bool autoScales() const { return m_autoScales; }
    qreal scaleFactor() const { return m_autoScales ? m_fitScale : m_scale; }

signals:
    void pageChanged();
    void viewChanged();
    // The document view turns to this 0-based page.
    void goRequested(int pageIndex);

private:
    void zoomBy(qreal factor);

    QPointer<PdfDocument> m_document;
    int m_page = 1;
    int m_pageCount = 0;
    bool m_viewAttached = false;
    bool m_autoScales = true;
    qreal m_scale = 1.0;
    qreal m_fitScale = 1.0;
};
