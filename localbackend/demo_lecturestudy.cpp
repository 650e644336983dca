// Demo flashcards and practice: every seeded lecture of the demo account that has study
// material gets its deck and questions, with a few cards reviewed and one answer graded.

#include "LocalBackend.h"
#include "State.h"

void lectureStudyDemo(LocalBackend &b, const QJsonObject &session, const QString &userId);

namespace {

void seed(LocalBackend &b, const QJsonObject &account)
{
    const QString me = account.value(QStringLiteral("id")).toString();
    Query mine;
    mine.where = {Condition::eq(QStringLiteral("user_id"), me)};
    for (const QJsonObject &row : b.state().table(QStringLiteral("tovrin_sessions")).select(mine)) {
        const QJsonObject data = row.value(QStringLiteral("data")).toObject();
        if (data.value(QStringLiteral("studyMaterial")).isObject())
            lectureStudyDemo(b, row, me);
    }
}

} // namespace

// After the lectures' and the class's demos, whose study material it reads.
static RouteRegistration reg("demo-study", [](LocalBackend &b) { b.addSeeder(QStringLiteral("lecturestudy"), seed); });
