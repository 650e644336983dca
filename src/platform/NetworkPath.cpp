#include "platform/NetworkPath.h"

#include <QNetworkInformation>
#include <QPointer>

namespace {

class SystemNetworkPath : public NetworkPath
{
public:
    SystemNetworkPath(QObject *parent, Defer defer)
        : NetworkPath(parent), m_defer(std::move(defer))
    {
    }

    bool isOnline() const override
    {
        const QNetworkInformation *info = QNetworkInformation::instance();
        return !info || reachable(info->reachability());
    }

    void start() override
    {
        if (m_defer) {
            m_defer([self = QPointer<SystemNetworkPath>(this)] {
                if (self)
                    self->watch();
            });
            return;
        }
        watch();
    }

private:
    void watch()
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

    static bool reachable(QNetworkInformation::Reachability r)
    {
        // Unknown counts as online: a backend that cannot tell must not stop every save.
        return r == QNetworkInformation::Reachability::Online || r == QNetworkInformation::Reachability::Site
               || r == QNetworkInformation::Reachability::Local || r == QNetworkInformation::Reachability::Unknown;
    }

    Defer m_defer;
};

} // namespace

NetworkPath *NetworkPath::createSystem(QObject *parent, Defer defer)
{
    return new SystemNetworkPath(parent, std::move(defer));
}
