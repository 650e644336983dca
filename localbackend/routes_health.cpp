// GET /api/health is part of the framework (LocalBackend.cpp). This file shows the smallest
// registration and answers HEAD /api/health for probes that only look at the status.
#include "LocalBackend.h"

static RouteRegistration reg("health", [](LocalBackend &b) {
    b.route("HEAD", QStringLiteral("/api/health"), [](Request &) { return Reply::noContent(200); });
});
