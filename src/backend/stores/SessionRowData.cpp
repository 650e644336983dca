#include "backend/stores/SessionRowData.h"

QString SessionRowData::statusPill(Status status)
{
    switch (status) {
    case Status::Draft:
        return QStringLiteral("Draft");
    case Status::NeedsRetry:
        return QStringLiteral("Needs retry");
    case Status::Processing:
        return QStringLiteral("Processing");
    case Status::SummaryReady:
    case Status::ActionItems:
        break;
    }
    return {};
}
