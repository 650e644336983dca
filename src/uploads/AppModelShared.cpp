// The application's model: built and installed by the application at start.
#include "uploads/AppModel.h"

#include <QJSEngine>

namespace {
AppModel *sharedModel = nullptr;
} // namespace

AppModel &AppModel::shared()
{
    Q_ASSERT_X(sharedModel, "AppModel::shared", "the application installs its model at start");
    return *sharedModel;
}

void AppModel::setShared(AppModel *model)
{
    sharedModel = model;
}

AppModel *AppModel::create(QQmlEngine *, QJSEngine *)
{
    AppModel *model = &shared();
    QJSEngine::setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}
