/*
 * Keeps the page, page count and zoom of the document view and passes page turns on to it. A turn
 * takes two steps: go() only emits goRequested, and m_page follows when the view answers through
 * syncView(). Turning needs a document first and an attached view second.
 */
#include "classes/MacPDFController.h"

#include "platform/PdfDocument.h"

#include <algorithm>

MacPDFController::MacPDFController(QObject *parent) : QObject(parent) {}

void MacPDFController::setDocument(PdfDocument *document)
{
    m_document = document;
    if (!document)
        setViewAttached(false);
}

void MacPDFController::reset()
{
    const bool hadView = m_viewAttached;
    m_document = nullptr;
    m_page = 1;
    m_pageCount = 0;
    m_viewAttached = false;
    // m_fitScale survives the reset, so automatic scaling resumes with the width the view last
    // reported.
    m_autoScales = true;
    m_scale = 1.0;
    emit pageChanged();
    if (hadView)
        emit viewChanged();
}

void MacPDFController::go(int page)
{
    if (!m_viewAttached || !m_document || page < 1 || page > m_document->pageCount())
        return;
    emit goRequested(page - 1);
}

void MacPDFController::syncView(int pageIndex)
{
    if (!m_viewAttached || !m_document)
        return;
    const int count = m_document->pageCount();
    // An index of -1 keeps the current page, so attaching a view refreshes only the count.
    const int page = pageIndex >= 0 ? pageIndex + 1 : m_page;
    if (count == m_pageCount && page == m_page)
        return;
    m_pageCount = count;
    m_page = page;
    emit pageChanged();
}

void MacPDFController::setViewAttached(bool attached)
{
    if (attached && !m_document)
        attached = false;
    if (m_viewAttached == attached)
        return;
    m_viewAttached = attached;
    emit viewChanged();
    if (attached)
        syncView(-1);
}

void MacPDFController::setFitScale(qreal scale)
{
    if (scale <= 0 || qFuzzyCompare(scale, m_fitScale))
        return;
    m_fitScale = scale;
    if (m_autoScales)
        emit viewChanged();
}

void MacPDFController::zoomIn()
{
    zoomBy(1.2);
}

void MacPDFController::zoomOut()
{
    zoomBy(1.0 / 1.2);
}

void MacPDFController::zoomBy(qreal factor)
{
    if (!m_viewAttached)
        return;
    // Zooming starts from the scale in use: from a fit scale of 0.8, zoomIn() gives 0.96.
    m_scale = std::clamp(scaleFactor() * factor, minimumScale, maximumScale);
    m_autoScales = false;
    emit viewChanged();
}

void MacPDFController::fitWidth()
{
    if (!m_viewAttached || m_autoScales)
        return;
    m_autoScales = true;
    emit viewChanged();
}
