#pragma once

#include "platform/TovrinError.h"

#include <QString>
#include <exception>

// The error of every call of the backend client. The sentence shown to the user is the payload
// for the three text cases and a fixed sentence for the others.
class NativeCaptureError : public TovrinError
{
public:
    enum class Kind { server, unauthorized, noLectureNotes, invalidBackendURL, invalidResponse, queuedForUpload };

    static NativeCaptureError server(const QString &message) { return {Kind::server, message}; }
    static NativeCaptureError unauthorized(const QString &message) { return {Kind::unauthorized, message}; }
    static NativeCaptureError noLectureNotes(const QString &message) { return {Kind::noLectureNotes, message}; }
    static NativeCaptureError invalidBackendURL() { return {Kind::invalidBackendURL, {}}; }
    static NativeCaptureError invalidResponse() { return {Kind::invalidResponse, {}}; }
    static NativeCaptureError queuedForUpload() { return {Kind::queuedForUpload, {}}; }

    Kind kind() const { return m_kind; }
    // The text carried by server, unauthorized and noLectureNotes; empty for the others.
    QString text() const { return m_text; }

    static QString sentence(Kind kind, const QString &text);

private:
    NativeCaptureError(Kind kind, const QString &text);
    Kind m_kind;
    QString m_text;
};

// A failure of the transfer itself (no connection, time-out, cancel, name resolution). The codes
// follow the URL-loading error codes the rest of the application reasons about. The sentence is
// built from the kind only: the URL (signed upload URLs carry tokens) never appears in it.
class NativeURLError : public TovrinError
{
public:
    enum Code {
        unknown = -1,
        cancelled = -999,
        badURL = -1000,
        timedOut = -1001,
        unsupportedURL = -1002,
        cannotFindHost = -1003,
        cannotConnectToHost = -1004,
        networkConnectionLost = -1005,
        dnsLookupFailed = -1006,
        httpTooManyRedirects = -1007,
        notConnectedToInternet = -1009,
        badServerResponse = -1011,
        cannotParseResponse = -1017,
        internationalRoamingOff = -1018,
        dataNotAllowed = -1020,
        secureConnectionFailed = -1200,
    };

    explicit NativeURLError(Code code);
    Code code() const { return m_code; }
    // True for the codes that mean "no usable connection right now" (a time-out among them).
    bool isConnectivity() const;
    static QString sentence(Code code);

private:
    Code m_code;
};

// A reply body that is not JSON.
class NativeJSONError : public TovrinError
{
public:
    explicit NativeJSONError(const QString &detail = {});
    QString detail() const { return m_detail; }

private:
    QString m_detail;
};

// The error of the account store, also thrown by the chat-history requests.
class NativeAccountError : public TovrinError
{
public:
    enum class Kind { server, http, invalidBackendURL, invalidResponse };

    static NativeAccountError server(const QString &message) { return {Kind::server, 0, message}; }
    static NativeAccountError http(int status, const QString &message) { return {Kind::http, status, message}; }
    static NativeAccountError invalidBackendURL() { return {Kind::invalidBackendURL, 0, {}}; }
    static NativeAccountError invalidResponse() { return {Kind::invalidResponse, 0, {}}; }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    QString text() const { return m_text; }

private:
    NativeAccountError(Kind kind, int status, const QString &text);
    Kind m_kind;
    int m_status;
    QString m_text;
};

namespace TovrinNativeCaptureAPI {
// The sentence to show for any failure: the typed error's own sentence, else a plain one.
QString sentenceFor(std::exception_ptr error);
QString sentenceFor(const std::exception &error);
// True for a transfer failure that means there is no usable connection.
bool isConnectivityError(std::exception_ptr error);
} // namespace TovrinNativeCaptureAPI
