/*
 * Sorts the exception of a failed save into what the recording does next, the sentence to show for
 * it, and whether it counts against the server. The exception is rethrown and matched by type, so
 * the pointer must not be null. A cancelled upload ends the matter, and a missing or expired
 * sign-in waits without a message.
 */
#include "uploads/RecordingSaveFailure.h"

#include "backend/auth/AuthError.h"
#include "platform/Tasks.h"
#include "recorder/SaveFailureText.h"
#include "uploads/CaptureUploader.h"
#include "uploads/SaveAuthError.h"

RecordingSaveFailure RecordingSaveFailure::of(const std::exception_ptr &error)
{
    using Next = RecordingSaveFailure::Next;
    try {
        std::rethrow_exception(error);
    } catch (const CaptureUploadCancelled &) {
        // Deleted while it was sent: nothing is left to retry.
        return {Next::nothing, {}, false};
    } catch (const SaveAuthError &) {
        return {Next::waitForSignIn, {}, false};
    } catch (const AuthError &e) {
        if (e.kind() == AuthError::Case::signedOut || e.kind() == AuthError::Case::sessionExpired)
            return {Next::waitForSignIn, {}, false};
        return {Next::retry, SaveFailureText::offline, false};
    } catch (const CaptureUploadError &e) {
        switch (e.kind()) {
        case CaptureUploadError::Kind::rejected:
        case CaptureUploadError::Kind::unauthorized:
            return {Next::stop, e.userMessage(), false};
        case CaptureUploadError::Kind::serverFault:
            return {Next::retry, e.userMessage(), true};
        case CaptureUploadError::Kind::offline:
            return {Next::retry, SaveFailureText::offline, false};
        }
    } catch (...) {
    }
    // Reached by types not caught above and by a kind the switch does not return for. The pointer
    // still holds the exception, so its text can be read here.
    return {Next::retry, Tasks::messageFor(error), true};
}
