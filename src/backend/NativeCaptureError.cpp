/*
 * Defines the backend clients' error types and turns caught failures into text for the user. Each
 * constructor passes a finished sentence to TovrinError and keeps its code, status or detail for
 * callers to examine. The helpers at the end take any exception, so a caller can show a sentence
 * or detect a lost connection without knowing which type was thrown.
 */
#include "backend/NativeCaptureError.h"

// For the three text cases the payload is shown unchanged, so an empty message gives an empty
// sentence. The other kinds ignore the text.
QString NativeCaptureError::sentence(Kind kind, const QString &text)
{
    switch (kind) {
    case Kind::server:
    case Kind::unauthorized:
    case Kind::noLectureNotes:
        return text;
    case Kind::invalidBackendURL:
        return QStringLiteral("Tovrin could not connect. Try again.");
    case Kind::invalidResponse:
        return QStringLiteral("Tovrin sent an unexpected reply. Try again.");
    case Kind::queuedForUpload:
        return QStringLiteral("No internet connection. Your recording is saved on this computer and uploads "
                              "automatically when you're back online.");
    }
    return text;
}

NativeCaptureError::NativeCaptureError(Kind kind, const QString &text)
    : TovrinError(sentence(kind, text))
    , m_kind(kind)
    , m_text(text)
{
}

NativeURLError::NativeURLError(Code code)
    : TovrinError(sentence(code))
    , m_code(code)
{
}

// Codes not listed count as no connectivity problem, so a new code gives false until it is added
// here. A cancelled request and a failed secure connection are false as well.
bool NativeURLError::isConnectivity() const
{
    switch (m_code) {
    case dataNotAllowed:
    case internationalRoamingOff:
    case notConnectedToInternet:
    case dnsLookupFailed:
    case networkConnectionLost:
    case cannotConnectToHost:
    case cannotFindHost:
    case timedOut:
        return true;
    default:
        return false;
    }
}

// Without a default case a compiler can point out a code that lacks a sentence; unknown shares the
// closing one.
QString NativeURLError::sentence(Code code)
{
    switch (code) {
    case cancelled:
        return QStringLiteral("The request was cancelled.");
    case badURL:
    case unsupportedURL:
        return QStringLiteral("The address of the service is not valid.");
    case timedOut:
        return QStringLiteral("The request timed out. Check your internet connection and try again.");
    case cannotFindHost:
    case dnsLookupFailed:
        return QStringLiteral("The server could not be found. Check your internet connection and try again.");
    case cannotConnectToHost:
        return QStringLiteral("Could not connect to the server. Check your internet connection and try again.");
    case networkConnectionLost:
        return QStringLiteral("The network connection was lost. Try again.");
    case notConnectedToInternet:
    case dataNotAllowed:
    case internationalRoamingOff:
        return QStringLiteral("The internet connection appears to be offline.");
    case httpTooManyRedirects:
        return QStringLiteral("The server redirected the request somewhere it may not go.");
    case badServerResponse:
        return QStringLiteral("The server sent a reply that could not be used.");
    case cannotParseResponse:
        return QStringLiteral("The server's reply could not be read.");
    case secureConnectionFailed:
        return QStringLiteral("A secure connection to the server could not be made.");
    case unknown:
        break;
    }
    return QStringLiteral("The request could not be completed. Try again.");
}

// The detail stays out of the user's sentence and is reachable through detail().
NativeJSONError::NativeJSONError(const QString &detail)
    : TovrinError(QStringLiteral("The data couldn't be read because it isn't in the correct format."))
    , m_detail(detail)
{
}

// An http error shows its message alone; the status number is kept for status() and does not
// appear in the sentence.
static QString accountSentence(NativeAccountError::Kind kind, const QString &text)
{
    switch (kind) {
    case NativeAccountError::Kind::server:
    case NativeAccountError::Kind::http:
        return text;
    case NativeAccountError::Kind::invalidBackendURL:
        return QStringLiteral("Tovrin could not connect. Try again.");
    case NativeAccountError::Kind::invalidResponse:
        return QStringLiteral("Tovrin sent an unexpected reply. Try again.");
    }
    return text;
}

NativeAccountError::NativeAccountError(Kind kind, int status, const QString &text)
    : TovrinError(accountSentence(kind, text))
    , m_kind(kind)
    , m_status(status)
    , m_text(text)
{
}

namespace TovrinNativeCaptureAPI {

QString sentenceFor(const std::exception &error)
{
    // The text of a foreign exception, such as a std::runtime_error, is not shown; it gets the
    // plain sentence.
    if (const auto *typed = dynamic_cast<const TovrinError *>(&error))
        return typed->userMessage();
    return QStringLiteral("Something went wrong. Try again.");
}

QString sentenceFor(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is recovered. A null pointer must not be
        // rethrown, so it falls through to the plain sentence.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // This picks the overload taking a reference, so it does not call itself.
        return sentenceFor(e);
    } catch (...) {
    }
    return QStringLiteral("Something went wrong. Try again.");
}

// Looks at the type, not the wording: a queuedForUpload NativeCaptureError gives false although
// its sentence speaks of no connection. A null pointer gives false too.
bool isConnectivityError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const NativeURLError &e) {
        return e.isConnectivity();
    } catch (...) {
    }
    return false;
}

} // namespace TovrinNativeCaptureAPI
