#include "platform/NetworkPath.h"

#include <QNetworkInformation>

namespace {

class SystemNetworkPath : public NetworkPath
{
public:
    using NetworkPath::NetworkPath;

    bool isOnline() const override
    {
        const QNetworkInformation *info = QNetworkInformation::instance();
        return !info || reachable(info->reachability());
    }

    void start() override
    {
        if (!QNetworkInformation::instance())
            QNetworkInformation::loadDefaultBackend();
        QNetworkInformation *info = QNetworkInformation::instance();
        if (!info)
            return; // no backend here: stay online, as nothing tells otherwise
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability r) { emit changed(reachable(r)); }, Qt::QueuedConnection);
        emit changed(isOnline());
    }

private:
    static bool reachable(QNetworkInformation::Reachability r)
    {
        // Unknown counts as online: a backend that cannot tell must not stop every save.
        return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site
               || r == QNetworkInformation::Reachability::Local || r == QNetworkInformation::Reachability::Unknown;
    }
};

} // namespace

NetworkPath *NetworkPath::createSystem(QObject *parent)
{
    return new SystemNetworkPath(parent);
}
