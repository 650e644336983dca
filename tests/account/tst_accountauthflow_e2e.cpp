#include "AccountTestFixture.h"
#include "account/AccountAgeGateViewModel.h"
#include "account/AccountAuthFlowModel.h"
#include "backend/auth/NativeAgeGate.h"
#include "LocalBackendFixture.h"

#include <QJsonArray>
#include <QTest>

// The sign-up form and the age gate against the real local backend: each sign-up result and
// what it leaves in the form, the block a refusal leaves for the provider buttons, and the age
// gate confirmed and refused.
class TestAccountAuthFlowE2E : public QObject
{
    Q_OBJECT

    LocalBackendFixture backend;

    struct Flow
    {
        int openCount = 0;
        std::unique_ptr<AccountFixture> fixture;
        std::unique_ptr<AccountAuthFlowModel> model;
        AccountStore &store() { return *fixture->store; }
    };
    std::unique_ptr<Flow> flow()
    {
        auto f = std::make_unique<Flow>();
        Flow *raw = f.get();
        f->fixture = std::make_unique<AccountFixture>(backend.baseUrl, backend.baseUrl, backend.anonKey, false,
                                                      [raw](const QUrl &) { ++raw->openCount; return true; });
        f->model = std::make_unique<AccountAuthFlowModel>(*f->fixture->store);
        f->model->goTo(QStringLiteral("create"));
        return f;
    }
    // The form filled as a person would: e-mail, password twice, the date typed as MMDDYYYY.
    static void fill(Flow &f, const QString &email, const QDate &born)
    {
        f.store().setEmail(email);
        f.store().setPassword(QStringLiteral("correct horse"));
        f.model->setConfirmPassword(QStringLiteral("correct horse"));
        f.model->settleBirthDate(born.toString(QStringLiteral("MM/dd/yyyy")));
        QVERIFY(f.model->birthDateChosen());
    }
    static QString unique(const QString &name)
    {
        static int n = 0;
        return QStringLiteral("%1-%2-%3@example.com").arg(name).arg(QCoreApplication::applicationPid()).arg(++n);
    }
    int requestsTo(const QString &path)
    {
        const QJsonArray log = QJsonDocument::fromJson(backend.request("GET", "/__control/requests").body)
                                   .object().value(QStringLiteral("requests")).toArray();
        int count = 0;
        for (const QJsonValue &entry : log)
            count += entry.toObject().value(QStringLiteral("path")).toString() == path;
        return count;
    }
    int signupRequests() { return requestsTo(QStringLiteral("/api/auth/signup")); }

private slots:
    void initTestCase() { QVERIFY(backend.start()); }

    void signUpSignsIn()
    {
        auto f = flow();
        fill(*f, unique(QStringLiteral("new")), QDate::currentDate().addYears(-30));
        f->model->submit(true);
        QTRY_COMPARE(f->store().message(), QStringLiteral("Account created and signed in."));
        QVERIFY(f->store().isSignedIn());
        QCOMPARE(f->model->stepName(), QStringLiteral("create")); // the host replaces the flow
    }

    void signUpAwaitingConfirmation()
    {
        auto f = flow();
        const QString email = unique(QStringLiteral("confirm"));
        QCOMPARE(backend.control(QStringLiteral("signup-confirmation"), {{QStringLiteral("email"), email}}).status, 200);
        fill(*f, QStringLiteral(" ") + email, QDate::currentDate().addYears(-20));
        f->model->submit(true);
        QTRY_COMPARE(f->model->stepName(), QStringLiteral("signIn"));
        QCOMPARE(f->store().message(), QStringLiteral("Account created. Check your email to confirm it, then sign in."));
        QVERIFY(!f->store().isSignedIn());
        QCOMPARE(f->store().email(), email);
        QVERIFY(f->store().password().isEmpty());
        QVERIFY(f->model->confirmPassword().isEmpty());
        QVERIFY(!f->model->passwordChecked());
    }

    // A taken address: not created, the server's own words, and the form keeps what was typed.
    void signUpNotCreated()
    {
        auto f = flow();
        fill(*f, backend.demoEmail, QDate::currentDate().addYears(-40));
        f->model->submit(true);
        QTRY_VERIFY(!f->store().isCreatingAccount() && f->store().messageIsError());
        QCOMPARE(f->store().message(), QStringLiteral("An account with this email already exists."));
        QCOMPARE(f->model->stepName(), QStringLiteral("create"));
        QCOMPARE(f->model->confirmPassword(), QStringLiteral("correct horse"));
        QVERIFY(f->model->birthDateChosen());
        QVERIFY(!f->store().isSignedIn());
    }

    // Twelve years old: refused without a request, the form emptied under the refusal, and for
    // the next day every sign-up and every provider button is refused at once.
    void signUpRefusedBlocksProviders()
    {
        auto f = flow();
        const int before = signupRequests();
        fill(*f, unique(QStringLiteral("young")), QDate::currentDate().addYears(-12));
        f->model->submit(true);
        QTRY_COMPARE(f->store().message(), NativeAgeGate::refusalMessage());
        QVERIFY(f->store().messageIsError());
        QVERIFY(f->model->showsContactSupport());
        QVERIFY(f->store().email().isEmpty());
        QVERIFY(f->store().password().isEmpty());
        QVERIFY(f->model->confirmPassword().isEmpty());
        QVERIFY(!f->model->birthDateChosen());
        QCOMPARE(signupRequests(), before);

        // An adult's sign-up on this computer is refused too, still without a request.
        fill(*f, unique(QStringLiteral("adult")), QDate::currentDate().addYears(-30));
        f->model->submit(true);
        QTRY_COMPARE(f->store().message(), NativeAgeGate::refusalMessage());
        QCOMPARE(signupRequests(), before);

        f->model->goTo(QStringLiteral("welcome"));
        for (const QString provider : {"apple", "google", "outlook"}) {
            f->store().clearMessage();
            f->model->startProviderSignIn(provider);
            QCOMPARE(f->store().message(), NativeAgeGate::refusalMessage());
            QVERIFY(f->model->showsContactSupport());
        }
        QCOMPARE(f->openCount, 0);
        QVERIFY(!f->store().isOAuthSigningIn());
    }

    void ageGate_data()
    {
        QTest::addColumn<int>("age");
        QTest::newRow("confirmed") << 30;
        QTest::newRow("refused") << 10;
    }
    void ageGate()
    {
        QFETCH(int, age);
        auto f = flow();
        // A fresh account, asked by the backend to confirm its age again.
        const QString email = unique(QStringLiteral("gate"));
        fill(*f, email, QDate::currentDate().addYears(-25));
        f->model->submit(true);
        QTRY_VERIFY(f->store().isSignedIn());
        QCOMPARE(backend.control(QStringLiteral("require-age-confirmation"), {{QStringLiteral("email"), email}}).status, 200);
        waitTask(f->store().refreshAccount());
        QVERIFY(f->store().needsAgeConfirmation());

        AccountAgeGateViewModel gate(f->store());
        gate.settleBirthDate(QDate::currentDate().addYears(-age).addDays(-1).toString(QStringLiteral("MMddyyyy")));
        QVERIFY(gate.birthDateChosen());
        const int before = requestsTo(QStringLiteral("/api/account/age"));
        gate.confirm();
        QVERIFY(gate.confirming());
        gate.confirm(); // ignored while the first runs
        gate.signOut(); // ignored too
        QVERIFY(f->store().isSignedIn());
        QCOMPARE(gate.statusText(), QString()); // hidden while confirming
        QTRY_VERIFY(!gate.confirming());

        if (age >= 13) {
            QVERIFY(!f->store().needsAgeConfirmation());
            QVERIFY(f->store().isSignedIn());
        } else {
            QVERIFY(!f->store().isSignedIn());
            QCOMPARE(f->store().message(), NativeAgeGate::refusalMessage());
            QVERIFY(f->store().messageIsError());
            QVERIFY(f->store().registrationBlocked());
            // Back on the sign-in flow, the provider buttons are refused.
            AccountAuthFlowModel signedOut(f->store());
            QVERIFY(signedOut.showsContactSupport());
            signedOut.startProviderSignIn(QStringLiteral("google"));
            QCOMPARE(f->openCount, 0);
        }
        QCOMPARE(requestsTo(QStringLiteral("/api/account/age")), before + 1);
    }
};

QTEST_MAIN(TestAccountAuthFlowE2E)
#include "tst_accountauthflow_e2e.moc"
