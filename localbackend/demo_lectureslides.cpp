// Demo slides: a small drawn PDF deck on one demo lecture, already read and woven into its
// notes. The lecture is the demo account's lecture in a class (or project) with study material
// when there is one (the one with exam hints first), else its first lecture with study
// material, else its first lecture.
#include "LocalBackend.h"
#include "State.h"

#include <QJsonArray>

// routes_lectureresources.cpp
QByteArray lectureSlideDeck(int pages);
QJsonObject lectureResourcesAdd(LocalBackend &b, const QString &sessionId, const QString &name, const QByteArray &data);
QJsonObject lectureResourcesPrepared(LocalBackend &b, const QString &sessionId);

namespace {

int rank(const QJsonObject &row)
{
    const QJsonObject data = row.value(QStringLiteral("data")).toObject();
    const bool material = data.value(QStringLiteral("studyMaterial")).isObject();
    const bool inClass = !row.value(QStringLiteral("project_id")).toString().isEmpty()
                         || !data.value(QStringLiteral("project_id")).toString().isEmpty()
                         || !data.value(QStringLiteral("projectId")).toString().isEmpty();
    const bool hints = !data.value(QStringLiteral("studyMaterial")).toObject().value(QStringLiteral("examHints")).toArray().isEmpty();
    return (material ? 4 : 0) + (inClass && material ? 2 : 0) + (inClass && hints ? 1 : 0);
}

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString userId = account.value(QStringLiteral("id")).toString();
    std::optional<QJsonObject> chosen;
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions"))
                                      .select({{Condition::eq(QStringLiteral("user_id"), userId),
                                                Condition::eq(QStringLiteral("session_type"), QStringLiteral("lecture"))}})) {
        if (!chosen || rank(row) > rank(*chosen))
            chosen = row;
    }
    if (!chosen)
        return;
    const QString sessionId = chosen->value(QStringLiteral("id")).toString();
    lectureResourcesAdd(b, sessionId, QStringLiteral("Week 1 slides.pdf"), lectureSlideDeck(4));
    lectureResourcesPrepared(b, sessionId);
}

} // namespace

// Named to come after the seeders of lectures and classes (registrations run in name order).
static RouteRegistration reg("demo-slides", [](LocalBackend &b) { b.addSeeder(QStringLiteral("lectureslides"), seed); });
