#include "app/AppModelRecorder.h"

#include "uploads/AppModel.h"

// The model keeps its recorder among its private dependencies and offers no accessor yet; an
// explicit instantiation may name a private member, which gives the one pointer we need without
// a second recorder.
namespace {

template<typename Tag, typename Tag::type Member>
struct Expose
{
    friend typename Tag::type memberOf(Tag) { return Member; }
};

struct DependenciesTag
{
    using type = AppModel::Dependencies AppModel::*;
    friend type memberOf(DependenciesTag);
};

template struct Expose<DependenciesTag, &AppModel::m_deps>;

} // namespace

RecorderController *appModelRecorder(AppModel &model)
{
    return (model.*memberOf(DependenciesTag{})).recorder;
}
