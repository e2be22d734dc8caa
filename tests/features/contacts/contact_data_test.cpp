// The contact directory's wire format and data layer: defaults and sources
// as a table, then every operation against the local test service, with the
// bodies read back from its request log.
#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/mappers/contact_mapper.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"

#include "fake_contacts.h"
#include "support/signed_in_service.h"
#include "support/task_runner.h"

#include <gtest/gtest.h>

using namespace orv;
using fake::FakeScript;
using fake::LoggedRequest;

namespace {

// Folds a Result into one string, so that a success and a failure are compared by the same
// EXPECT_EQ. It does not touch the value, which lets it take a Result<void> from a delete as well.
template <typename T>
std::string outcome(const Result<T>& r)
{
    return r ? "ok" : r.error().code.toStdString();
}

TEST(ContactModelTest, ReadsRequiredKeysStrictlyAndDefaultsTheRest)
{
    // In a row that is not readable, specialty and source are fillers: the loop moves on before it
    // looks at them.
    struct Case {
        const char* json;
        bool readable;
        const char* specialty;
        ContactSource source;
    };
    // Types are not converted: an id as text or a phone as a number makes the contact unreadable.
    // For the optional keys null reads like absent, while a null name is refused. The source is
    // matched exactly, so "Personal" and the unknown "shared" both end as clinic.
    const Case cases[] = {
        {R"({"id": 1, "phone": "+9647701234567", "name": "Dr. A"})", true, "", ContactSource::clinic},
        {R"({"id": 1, "phone": "p", "name": "n", "specialty": null, "notes": null, "source": null})", true, "",
         ContactSource::clinic},
        {R"({"id": 1, "phone": "p", "name": "n", "specialty": "Cardiology", "source": "personal"})", true,
         "Cardiology", ContactSource::personal},
        {R"({"id": 1, "phone": "p", "name": "n", "source": "Personal"})", true, "", ContactSource::clinic},
        {R"({"id": 1, "phone": "p", "name": "n", "source": "shared", "extra": [1]})", true, "", ContactSource::clinic},
        {R"({"id": "1", "phone": "p", "name": "n"})", false, "", ContactSource::clinic},
        {R"({"id": 1, "phone": 7701234567, "name": "n"})", false, "", ContactSource::clinic},
        {R"({"id": 1, "phone": "p"})", false, "", ContactSource::clinic},
        {R"({"id": 1, "phone": "p", "name": null})", false, "", ContactSource::clinic},
        {R"([{"id": 1, "phone": "p", "name": "n"}])", false, "", ContactSource::clinic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Json json = Json::parse(c.json);
        if (!c.readable) {
            EXPECT_THROW(ContactModel::fromJson(JsonView(json)), JsonFormatError);
            continue;
        }
        // The check runs after both steps, the model and the mapper, so it holds the defaults as
        // the entity carries them, whichever step sets them.
        const Contact contact = ContactModelMapper::toEntity(ContactModel::fromJson(JsonView(json)));
        EXPECT_EQ(contact.specialty, QString::fromUtf8(c.specialty));
        EXPECT_TRUE(contact.notes.isEmpty());
        EXPECT_EQ(contact.source, c.source);
    }
}

class ContactDataTest : public ::testing::Test {
protected:
    test::SignedInService svc;
    // Members are built in the order they are declared, and this one and the repository both take
    // parts of svc. svc therefore has to stay first; it is then also destroyed last.
    fake::FakeContacts contacts{svc.service, &svc.session};
    std::shared_ptr<ContactRepositoryImpl> repository = std::make_shared<ContactRepositoryImpl>(
        std::make_shared<ContactRemoteDataSourceImpl>(svc.api->http()), svc.preferences);

    // A fatal failure here keeps the test body from running, so no test waits on a service that
    // does not listen.
    void SetUp() override { ASSERT_TRUE(svc.listening); }

    // Compared as text, so the order of the keys counts as well as their values. It needs at least
    // one logged request.
    std::string lastBody() const { return svc.service.requests().last().json.dump(); }
};

TEST_F(ContactDataTest, CreateAndUpdateSendTheFourStringsInOrderWithTheNumberInInternationalForm)
{
    struct Case {
        QString phone;
        const char* sent;
    };
    // A local number loses its leading 0 and gains +964: 0770 123 4567 becomes +9647701234567.
    // Arabic and Persian digits become Latin ones. A number that already has a country code, such
    // as +962, keeps it and loses just its spaces.
    const Case cases[] = {
        {QStringLiteral("0770 123 4567"), "+9647701234567"},
        {QStringLiteral("٠٧٧١ ٢٣٤ ٥٦٧٨"), "+9647712345678"},
        {QStringLiteral("۰۷۷۲۳۴۵۶۷۸۹"), "+9647723456789"},
        {QStringLiteral("+962 79 123 4567"), "+962791234567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        auto created = test::await(repository->createContact(QStringLiteral("Dr. Samir"), c.phone, QString(), QString()));
        // An assertion and not an expectation, because the lines below dereference the result.
        ASSERT_TRUE(created) << outcome(created);
        // The expected body is put together around c.sent. The null strings passed for specialty
        // and notes have to arrive as "" and not be left out or sent as null.
        EXPECT_EQ(lastBody(), std::string(R"({"name":"Dr. Samir","phone":")") + c.sent
                                  + R"(","specialty":"","notes":""})");
        EXPECT_EQ(created->phone.toStdString(), c.sent);
        EXPECT_EQ(created->source, ContactSource::clinic);
    }

    const qint64 id = test::await(repository->getContacts())->first().id;
    auto updated = test::await(repository->updateContact(id, QStringLiteral("Dr. Samir Y"),
                                                         QStringLiteral("+962 79 123 4567"), QString(), QString()));
    ASSERT_TRUE(updated) << outcome(updated);
    const LoggedRequest& patch = svc.service.requests().last();
    EXPECT_EQ(patch.method, u"PATCH");
    // The 11 is the clinic's number, the same one the other tests pass to contacts.add().
    EXPECT_EQ(patch.path, QStringLiteral("/api/11/contacts/%1/").arg(id));
    EXPECT_EQ(lastBody(), R"({"name":"Dr. Samir Y","phone":"+962791234567","specialty":"","notes":""})");
    EXPECT_EQ(updated->name, u"Dr. Samir Y");
}

TEST_F(ContactDataTest, ListKeepsTheServiceOrderAndDeleteIgnoresTheAnswer)
{
    const qint64 first = contacts.add(11, Json{{"name", "Dr. A"}, {"phone", "+9647700000001"}});
    const qint64 second = contacts.add(11, Json{{"name", "Dr. B"}, {"phone", "+9647700000002"}, {"source", "personal"}});
    const qint64 third = contacts.add(11, Json{{"name", "Dr. C"}, {"phone", "+9647700000004"}});
    // Stored under 21 and not 11: a list that mixed the two would have four entries and fail the
    // size check below.
    contacts.add(21, Json{{"name", "Dr. Elsewhere"}, {"phone", "+9647700000003"}});

    auto list = test::await(GetContactsUseCase(repository).call());
    ASSERT_TRUE(list) << outcome(list);
    // Stops the test here on a wrong size, since at(0) to at(2) below need three entries.
    ASSERT_EQ(list->size(), 3);
    EXPECT_EQ(list->at(0).id, first);
    EXPECT_EQ(list->at(1).id, second);
    EXPECT_EQ(list->at(1).source, ContactSource::personal);
    EXPECT_EQ(list->at(2).id, third);

    // A 200 with a body in place of the fake's own answer: the delete must count as done whatever
    // the body holds. The store is checked further down for the third contact, whose delete the
    // fake handles itself.
    svc.service.script(QStringLiteral("DELETE"), QStringLiteral("/11/contacts/{id}/"),
                       FakeScript{.status = 200, .body = Json{{"detail", "gone"}}});
    EXPECT_EQ(outcome(test::await(DeleteContactUseCase(repository).call(first))), "ok");
    EXPECT_EQ(outcome(test::await(repository->deleteContact(third))), "ok");
    EXPECT_TRUE(contacts.contact(11, third).is_null());
    // The service keeps personal contacts elsewhere: not deleted here.
    EXPECT_EQ(outcome(test::await(repository->deleteContact(second))), "CONTACT_NOT_FOUND");
}

TEST_F(ContactDataTest, FailuresComeBackAsTheServiceCodesOrInOrderOfKind)
{
    contacts.add(11, Json{{"name", "Dr. A"}, {"phone", "+9647701234567"}});
    // The stored number and the typed one differ as text. They meet as +9647701234567 only because
    // the repository converts the number before it sends it, and so the service can see the
    // duplicate.
    EXPECT_EQ(outcome(test::await(repository->createContact(QStringLiteral("Dr. B"), QStringLiteral("0770 123 4567"),
                                                            QString(), QString()))),
              "CONTACT_DUPLICATE");
    // "0770" is no complete number, yet the answer is the service's own code: the data layer
    // passes such a number on and leaves checking to the form.
    EXPECT_EQ(outcome(test::await(repository->updateContact(999, QStringLiteral("n"), QStringLiteral("0770"),
                                                            QString(), QString()))),
              "CONTACT_NOT_FOUND");
    EXPECT_EQ(outcome(test::await(repository->deleteContact(999))), "CONTACT_NOT_FOUND");

    struct Case {
        const char* name;
        FakeScript script;
        const char* code;
    };
    // The first three are 200 answers whose body cannot be read. One bad element is enough to fail
    // the whole list, even after a good one; no shortened list is returned.
    const Case cases[] = {
        {"a list in an object", FakeScript{.status = 200, .body = Json{{"results", Json::array()}}}, "invalid_response"},
        {"an element without name",
         FakeScript{.status = 200,
                    .body = Json::array({Json{{"id", 1}, {"phone", "p"}, {"name", "n"}}, Json{{"id", 2}, {"phone", "p"}}})},
         "invalid_response"},
        {"an id as text", FakeScript{.status = 200, .body = Json::array({Json{{"id", "1"}, {"phone", "p"}, {"name", "n"}}})},
         "invalid_response"},
        {"a server error without a code", FakeScript{.status = 500, .body = Json::object()}, "unexpected"},
        {"no connection", FakeScript{.drop = true, .times = 0}, "network_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.service.script(QStringLiteral("GET"), QStringLiteral("/11/contacts/"), c.script);
        EXPECT_EQ(outcome(test::await(repository->getContacts())), c.code);
    }
}

TEST_F(ContactDataTest, WithoutAClinicNothingIsSent)
{
    (void)svc.preferences->clear();
    // Drops what was logged before this point, so that the empty log at the end speaks for the
    // four calls below.
    svc.service.clearLog();
    EXPECT_EQ(outcome(test::await(repository->getContacts())), "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->createContact(QStringLiteral("n"), QStringLiteral("0770"), {}, {}))),
              "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->updateContact(1, QStringLiteral("n"), QStringLiteral("0770"), {}, {}))),
              "NO_CLINIC_SELECTED");
    EXPECT_EQ(outcome(test::await(repository->deleteContact(1))), "NO_CLINIC_SELECTED");
    // The codes alone would not show a request that went out before the error was returned; the
    // log does.
    EXPECT_TRUE(svc.service.requests().isEmpty());
}

} // namespace
