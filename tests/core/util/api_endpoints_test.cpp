/*
 * Pins the text that the endpoint builders return by comparing it with literal strings: first
 * relative paths with their queries, then the escaping of caller text, and last the absolute links
 * and socket addresses built on given hosts. The builders are called as plain functions and only
 * their results are compared, so the tests need no server.
 */
#include "core/util/api_endpoints.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;
namespace E = ApiEndpoints;

namespace {

TEST(ApiEndpoints, BuildsThePathsOfTheTable)
{
    // Page sizes differ: 20 for the queue and patient lists, 50 for messages, chosen by the caller
    // for conversations. An empty state adds no parameter, just like a missing one, and order_dir
    // may appear without order_by. The last id is 2^53 + 1, which a double cannot hold; a detour
    // through one would end in 992 instead of 993.
    const std::vector<std::pair<QString, QString>> cases{
        {E::queueList(7, 2), u"/7/queue/?page=2&page_size=20"_s},
        {E::queueCall(7, 31), u"/7/queue/31/call/"_s},
        {E::queueReorder(7), u"/7/queue/reorder/"_s},
        {E::paymentSummary(7, u"2025-03-04"_s), u"/7/payment/summary/?date=2025-03-04"_s},
        {E::reservationsList(7, u"2025-03-04"_s), u"/7/reservations/?booking_source=reservation&date=2025-03-04"_s},
        {E::reservationsList(7, u"2025-03-04"_s, u""_s), u"/7/reservations/?booking_source=reservation&date=2025-03-04"_s},
        {E::reservationsList(7, u"2025-03-04"_s, u"arrived"_s),
         u"/7/reservations/?booking_source=reservation&date=2025-03-04&state=arrived"_s},
        {E::reservationArrive(7, 5), u"/7/reservations/5/arrive/"_s},
        {E::patientsList(7, 1), u"/7/patients/?page=1&page_size=20"_s},
        {E::patientsList(7, 1, std::nullopt, u"desc"_s), u"/7/patients/?page=1&page_size=20&order_dir=desc"_s},
        {E::patientsList(7, 3, u"name"_s, u"asc"_s), u"/7/patients/?page=3&page_size=20&order_by=name&order_dir=asc"_s},
        {E::patientAttachmentUrl(7, 9, u"3f2a-11"_s), u"/7/patients/9/attachments/3f2a-11/url/"_s},
        {E::visitAttachmentUrl(7, 9, 4, 12), u"/7/patients/9/visits/4/attachments/12/url/"_s},
        {E::visitPrescriptionSend(7, 9, 4, 2), u"/7/patients/9/visits/4/prescriptions/2/send/"_s},
        {E::referralLetterDraft(7, 9, 4), u"/7/patients/9/visits/4/referral-letter-draft/"_s},
        {E::labTestsSearch(u"cbc"_s), u"/lab-tests/?q=cbc"_s},
        {E::medicalReportTemplateFromSample(7), u"/7/medical-report-templates/from-sample/"_s},
        {E::conversations(7, 1, 1), u"/7/conversations/?page=1&page_size=1"_s},
        {E::conversationMessages(7, 40, 2), u"/7/conversations/40/messages/?page=2&page_size=50"_s},
        {E::notificationRead(88), u"/notifications/88/read"_s},
        {E::clinicalStageRoles(7, u"triage"_s), u"/7/settings/clinical/stages/triage/"_s},
        {E::clinicMemberRole(7, 3), u"/7/settings/members/3/role/"_s},
        {E::queueList(9007199254740993LL, 1), u"/9007199254740993/queue/?page=1&page_size=20"_s},
    };
    for (const auto& [got, expected] : cases)
        EXPECT_EQ(got, expected);
}

TEST(ApiEndpoints, EncodesTextsSoTheyCannotChangeThePathOrQuery)
{
    // In a query a space becomes +, so a real plus sign has to be sent as %2B or it would be read
    // as a space.
    EXPECT_EQ(E::patientsSearch(7, u"ali & sons"_s), u"/7/patients/search/?q=ali+%26+sons"_s);
    EXPECT_EQ(E::patientsSearch(7, u"+964770"_s), u"/7/patients/search/?q=%2B964770"_s);
    // Three letters of two UTF-8 bytes each give six escapes.
    EXPECT_EQ(E::patientsSearch(7, u"\u0639\u0644\u064a"_s), u"/7/patients/search/?q=%D8%B9%D9%84%D9%8A"_s);
    // Slashes, ? and # are escaped, so the text stays one path segment. In a path a space becomes
    // %20, not + as in a query.
    EXPECT_EQ(E::patientAttachmentByUuid(7, 9, u"../../1/x?y#z"_s), u"/7/patients/9/attachments/..%2F..%2F1%2Fx%3Fy%23z/"_s);
    EXPECT_EQ(E::clinicalCollectionRoles(7, u"a b"_s), u"/7/settings/clinical/collections/a%20b/"_s);
    EXPECT_EQ(E::paymentSummary(7, u"2025-03-04&x=1"_s), u"/7/payment/summary/?date=2025-03-04%26x%3D1"_s);
    EXPECT_EQ(E::reservationsList(7, u"d"_s, u"a&b"_s), u"/7/reservations/?booking_source=reservation&date=d&state=a%26b"_s);
}

TEST(ApiEndpoints, BuildsAbsoluteLinksAndSocketsOnTheConfiguredHosts)
{
    // Sockets are built on the first host, the rx and mr links on the second, the r links on the
    // third. The second ends in a slash and the third does not, yet the links have a single slash
    // after either.
    const ApiHosts hosts{u"wss://api.example.iq"_s, u"https://api.example.iq/"_s, u"https://s.example.iq"_s};
    EXPECT_EQ(E::prescriptionPublicView(u"tok123"_s, hosts), u"https://api.example.iq/rx/tok123/"_s);
    EXPECT_EQ(E::medicalReportPublicView(u"a/b"_s, hosts), u"https://api.example.iq/mr/a%2Fb/"_s);
    EXPECT_EQ(E::referralViewer(u"r9"_s, hosts), u"https://s.example.iq/r/r9/"_s);
    EXPECT_EQ(E::queueSocket(7, hosts), u"wss://api.example.iq/ws/7/queue/"_s);
    EXPECT_EQ(E::conversationsSocket(7, hosts), u"wss://api.example.iq/ws/7/conversations/"_s);

    const ApiHosts local{u"ws://127.0.0.1:8765"_s, u"http://127.0.0.1:8765"_s, u"http://127.0.0.1:8765"_s};
    EXPECT_EQ(E::queueSocket(3, local), u"ws://127.0.0.1:8765/ws/3/queue/"_s);
}

} // namespace
