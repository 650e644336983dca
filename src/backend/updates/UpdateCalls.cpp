#include "backend/updates/UpdateCalls.h"

using namespace Qt::Literals::StringLiterals;

namespace UpdateCalls {

namespace {

// The base's own path is kept (a backend may sit under one), without its trailing slashes.
QUrl appendPath(QUrl base, const QString &path)
{
    QString basePath = base.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    base.setPath(basePath + QLatin1Char('/') + path);
    return base;
}

} // namespace

QUrl minimumVersionURL(const QUrl &base)
{
    return appendPath(base, u"api/mac/version"_s);
}

QUrl downloadURL(const QUrl &base)
{
    return appendPath(base, u"api/mac/download"_s);
}

} // namespace UpdateCalls
