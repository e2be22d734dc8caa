/*
 * Builds the addresses of the server's resources. path() joins fixed words, ids and encoded values
 * into a path with a slash before each piece and one at the end; withQuery appends parameters, and
 * absolute puts the path on a host for public links and sockets. Functions that take hosts return
 * a full URL, the others only a path and query. Nothing is sent or validated here: an id of 0 or a
 * negative page goes into the address as it is.
 */
#include "core/util/api_endpoints.h"

#include "core/config/build_config.h"

#include <QUrl>

#include <utility>

namespace orv {
namespace {

// A piece of a path: a fixed word of the table, an integer id, or a value
// that becomes one encoded segment. "." and ".." are encoded too, so a value
// never reads as a step up the path (the client refuses to send those).
QString piece(const char* word) { return QString::fromLatin1(word); }
// The argument's type picks the overload and so the encoding: a literal goes in as written and
// must already be valid in a path, a number needs no encoding, and a QString is encoded.
QString piece(qint64 id) { return QString::number(id); }
// A slash inside a value must not split it, so "a/b" becomes "a%2Fb". An empty value leaves an
// empty segment: path("rx", QString()) gives "/rx//".
QString piece(const QString& value)
{
    // Percent-encoding leaves dots alone because they are unreserved characters, so these two
    // values are handled by hand: ".." becomes "%2E%2E".
    if (value == u'.' || value == QStringLiteral(".."))
        return QString(value).replace(u'.', QStringLiteral("%2E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The fold runs from left to right: path(7, "queue", 42) grows from "/7" to "/7/queue" to
// "/7/queue/42", and the last line closes it as "/7/queue/42/".
template <typename... Pieces>
QString path(const Pieces&... pieces)
{
    QString out;
    ((out += u'/' + piece(pieces)), ...);
    return out + u'/';
}

// Writes spaces as "+", the form style. A plus in the value is already "%2B" by then, so the two
// stay distinct: "a b+c" gives "a+b%2Bc".
QString queryValue(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

using QueryItems = QList<std::pair<const char*, QString>>;

// Parameters keep the order of the list. Keys are not encoded, so they must be plain words, and
// the list must hold at least one item, or a bare "?" would remain.
QString withQuery(const QString& base, const QueryItems& items)
{
    QStringList pieces;
    for (const auto& [key, value] : items)
        pieces.append(QString::fromLatin1(key) + u'=' + queryValue(value));
    return base + u'?' + pieces.join(u'&');
}

// Host (with scheme and maybe a base path) followed by an encoded path.
QString absolute(const QString& host, const QString& encodedPath)
{
    QUrl url(host);
    QString basePath = url.path(QUrl::FullyEncoded);
    // The encoded path brings its own leading slash, so a base path of "/base/" is cut to "/base"
    // and "/rx/abc/" makes it "/base/rx/abc/".
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    // TolerantMode takes the path as already encoded. The default mode of setPath would encode the
    // percent signs again and turn "%2F" into "%252F".
    url.setPath(basePath + encodedPath, QUrl::TolerantMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

ApiHosts ApiHosts::fromBuildSettings()
{
    // The values are matched by position, so their order must follow the members of ApiHosts.
    return {wsHostSetting(), publicLinkHostSetting(), shortLinkHostSetting()};
}

namespace ApiEndpoints {

// Clinic 7 and page 2 give "/7/queue/?page=2&page_size=20". The page size is fixed, so callers
// that work out page numbers must count in twenties.
QString queueList(qint64 clinicId, int page)
{
    return withQuery(path(clinicId, "queue"), {{"page", QString::number(page)}, {"page_size", QStringLiteral("20")}});
}
QString queueSingleEntry(qint64 clinicId, qint64 entryId) { return path(clinicId, "queue", entryId); }
// Actions on an entry add one word to its own path: clinic 7 and entry 42 give
// "/7/queue/42/call/".
QString queueCall(qint64 clinicId, qint64 entryId) { return path(clinicId, "queue", entryId, "call"); }
QString queueComplete(qint64 clinicId, qint64 entryId) { return path(clinicId, "queue", entryId, "complete"); }
QString queuePay(qint64 clinicId, qint64 entryId) { return path(clinicId, "queue", entryId, "pay"); }
QString queueRefund(qint64 clinicId, qint64 entryId) { return path(clinicId, "queue", entryId, "refund"); }
QString queueReorder(qint64 clinicId) { return path(clinicId, "queue", "reorder"); }
// The date is passed through as text, so the caller must format it.
QString paymentSummary(qint64 clinicId, const QString& date)
{
    return withQuery(path(clinicId, "payment", "summary"), {{"date", date}});
}

QString reservationsList(qint64 clinicId, const QString& date, const std::optional<QString>& state)
{
    QueryItems items{{"booking_source", QStringLiteral("reservation")}, {"date", date}};
    // A missing state and an empty one both mean no filter, and the parameter is left out; "open"
    // would append "&state=open".
    if (state && !state->isEmpty())
        items.append({"state", *state});
    return withQuery(path(clinicId, "reservations"), items);
}
QString reservationsCreate(qint64 clinicId) { return path(clinicId, "reservations"); }
QString reservationUpdate(qint64 clinicId, qint64 reservationId) { return path(clinicId, "reservations", reservationId); }
QString reservationCancel(qint64 clinicId, qint64 reservationId)
{
    return path(clinicId, "reservations", reservationId, "cancel");
}
QString reservationArrive(qint64 clinicId, qint64 reservationId)
{
    return path(clinicId, "reservations", reservationId, "arrive");
}
QString reservationPatient(qint64 clinicId, qint64 reservationId)
{
    return path(clinicId, "reservations", reservationId, "patient");
}

QString patientsList(qint64 clinicId, int page, const std::optional<QString>& orderBy,
                     const std::optional<QString>& orderDir)
{
    // Unlike the reservation list, a sort value that is present but empty is still sent, as
    // "order_by=". The two options are independent, so a direction can go out without a column.
    QueryItems items{{"page", QString::number(page)}, {"page_size", QStringLiteral("20")}};
    if (orderBy)
        items.append({"order_by", *orderBy});
    if (orderDir)
        items.append({"order_dir", *orderDir});
    return withQuery(path(clinicId, "patients"), items);
}
// The search text is encoded as a parameter, so "a&b" is sent as "q=a%26b" and cannot start a
// second one.
QString patientsSearch(qint64 clinicId, const QString& query)
{
    return withQuery(path(clinicId, "patients", "search"), {{"q", query}});
}
QString patientsCreate(qint64 clinicId) { return path(clinicId, "patients"); }
QString patientProfile(qint64 clinicId, qint64 patientId) { return path(clinicId, "patients", patientId, "profile"); }
QString patientBasicInfo(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "basic-info");
}
QString patientAttachments(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "attachments");
}
QString patientUploadUrl(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "upload-url");
}
// File ids are strings here and pass through the encoding overload, while the attachments of a
// visit have numeric ids.
QString patientAttachmentByUuid(qint64 clinicId, qint64 patientId, const QString& fileId)
{
    return path(clinicId, "patients", patientId, "attachments", fileId);
}
QString patientAttachmentUrl(qint64 clinicId, qint64 patientId, const QString& fileId)
{
    return path(clinicId, "patients", patientId, "attachments", fileId, "url");
}
QString patientPrescriptions(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "prescriptions");
}
QString patientMedicalReports(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "medical-reports");
}
QString medicalReportsGenerate(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "medical-reports", "generate");
}
QString labPatientReferrals(qint64 clinicId, qint64 patientId)
{
    return path(clinicId, "patients", patientId, "lab-referrals");
}

QString visitsTable(qint64 clinicId, qint64 patientId) { return path(clinicId, "patients", patientId, "visits", "table"); }
// Visit paths nest under the patient: clinic 7, patient 12 and visit 3 give
// "/7/patients/12/visits/3/". The ids share one type, so arguments in the wrong order still
// compile and address another record.
QString visit(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId);
}
QString visitClose(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "close");
}
QString visitTitle(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "title");
}
QString visitAttachments(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "attachments");
}
QString visitAttachment(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 attachmentId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "attachments", attachmentId);
}
// Clinic 7, patient 12, visit 3 and attachment 5 give
// "/7/patients/12/visits/3/attachments/5/url/".
QString visitAttachmentUrl(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 attachmentId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "attachments", attachmentId, "url");
}
QString visitNotes(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "notes");
}
QString visitNote(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 noteId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "notes", noteId);
}
QString visitPrescriptions(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "prescriptions");
}
QString visitPrescription(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "prescriptions", prescriptionId);
}
// Sign, revoke and send share the prescription's path and differ in the last word alone, so a
// change to the common part must be made in each.
QString visitPrescriptionSign(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "prescriptions", prescriptionId, "sign");
}
QString visitPrescriptionRevoke(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "prescriptions", prescriptionId, "revoke");
}
QString visitPrescriptionSend(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "prescriptions", prescriptionId, "send");
}
QString referralLetterDraft(qint64 clinicId, qint64 patientId, qint64 visitId)
{
    return path(clinicId, "patients", patientId, "visits", visitId, "referral-letter-draft");
}

QString referrals(qint64 clinicId) { return path(clinicId, "referrals"); }
// A referral is addressed under the clinic directly, so no patient or visit id is needed to reach
// it.
QString referral(qint64 clinicId, qint64 referralId) { return path(clinicId, "referrals", referralId); }
QString referralRevoke(qint64 clinicId, qint64 referralId) { return path(clinicId, "referrals", referralId, "revoke"); }
QString referralAttachmentUrl(qint64 clinicId, qint64 referralId, qint64 attachmentId)
{
    return path(clinicId, "referrals", referralId, "attachments", attachmentId, "url");
}

QString labs(qint64 clinicId) { return path(clinicId, "labs"); }
QString labTests(qint64 clinicId, qint64 labId) { return path(clinicId, "labs", labId, "tests"); }
QString labAttachTest(qint64 clinicId, qint64 labId, qint64 testId) { return path(clinicId, "labs", labId, "tests", testId); }
// Carries no clinic id, unlike its neighbours: a search for "iron" gives "/lab-tests/?q=iron".
QString labTestsSearch(const QString& query) { return withQuery(path("lab-tests"), {{"q", query}}); }
QString labReferrals(qint64 clinicId) { return path(clinicId, "lab-referrals"); }
QString labReferral(qint64 clinicId, qint64 labReferralId) { return path(clinicId, "lab-referrals", labReferralId); }
QString labReferralRevoke(qint64 clinicId, qint64 labReferralId)
{
    return path(clinicId, "lab-referrals", labReferralId, "revoke");
}
QString labReferralAttachmentUrl(qint64 clinicId, qint64 labReferralId, qint64 attachmentId)
{
    return path(clinicId, "lab-referrals", labReferralId, "attachments", attachmentId, "url");
}

QString medicalReport(qint64 clinicId, qint64 reportId) { return path(clinicId, "medical-reports", reportId); }
QString medicalReportSign(qint64 clinicId, qint64 reportId) { return path(clinicId, "medical-reports", reportId, "sign"); }
QString medicalReportTemplates(qint64 clinicId) { return path(clinicId, "medical-report-templates"); }
QString medicalReportTemplate(qint64 clinicId, qint64 templateId)
{
    return path(clinicId, "medical-report-templates", templateId);
}
QString medicalReportTemplateFromSample(qint64 clinicId)
{
    // The word stands where medicalReportTemplate puts a template id.
    return path(clinicId, "medical-report-templates", "from-sample");
}

QString chiefComplaints(qint64 clinicId) { return path(clinicId, "chief-complaints"); }
QString contactsList(qint64 clinicId) { return path(clinicId, "contacts"); }
QString contactDetail(qint64 clinicId, qint64 contactId) { return path(clinicId, "contacts", contactId); }
// The caller picks the page size here, while the messages of a conversation come in fixed pages of
// 50.
QString conversations(qint64 clinicId, int page, int pageSize)
{
    return withQuery(path(clinicId, "conversations"),
                     {{"page", QString::number(page)}, {"page_size", QString::number(pageSize)}});
}
QString conversationMessages(qint64 clinicId, qint64 conversationId, int page)
{
    return withQuery(path(clinicId, "conversations", conversationId, "messages"),
                     {{"page", QString::number(page)}, {"page_size", QStringLiteral("50")}});
}
// The same path as conversationMessages without its paging, so the path alone does not tell
// sending from reading.
QString conversationSend(qint64 clinicId, qint64 conversationId)
{
    return path(clinicId, "conversations", conversationId, "messages");
}
QString notificationRead(qint64 notificationId)
{
    // Notification 5 first gives "/notifications/5/read/". Cutting one character is enough because
    // path() ends its result with exactly one slash after a non-empty piece.
    QString p = path("notifications", notificationId, "read");
    p.chop(1); // the one path of the table without a final "/"
    return p;
}

QString clinicalSettings(qint64 clinicId) { return path(clinicId, "settings", "clinical"); }
QString clinicalCollectedProperties(qint64 clinicId) { return path(clinicId, "settings", "clinical", "properties"); }
// The key is free text and becomes one encoded segment, so a key "a/b" ends the path as
// "/collections/a%2Fb/".
QString clinicalCollectionRoles(qint64 clinicId, const QString& collectionKey)
{
    return path(clinicId, "settings", "clinical", "collections", collectionKey);
}
QString clinicalStageRoles(qint64 clinicId, const QString& stageKey)
{
    return path(clinicId, "settings", "clinical", "stages", stageKey);
}
QString clinicRoles(qint64 clinicId) { return path(clinicId, "settings", "roles"); }
QString clinicRole(qint64 clinicId, qint64 roleId) { return path(clinicId, "settings", "roles", roleId); }
QString clinicMembers(qint64 clinicId) { return path(clinicId, "settings", "members"); }
QString clinicMember(qint64 clinicId, qint64 memberId) { return path(clinicId, "settings", "members", memberId); }
QString clinicMemberRole(qint64 clinicId, qint64 memberId)
{
    return path(clinicId, "settings", "members", memberId, "role");
}

// The token is encoded before absolute joins it to the host, and absolute keeps that encoding.
QString prescriptionPublicView(const QString& token, const ApiHosts& hosts)
{
    return absolute(hosts.publicLink, path("rx", token));
}
QString medicalReportPublicView(const QString& token, const ApiHosts& hosts)
{
    return absolute(hosts.publicLink, path("mr", token));
}
QString referralViewer(const QString& token, const ApiHosts& hosts) { return absolute(hosts.shortLink, path("r", token)); }
// The scheme comes from the host setting and is not changed here, so that setting must already
// name a socket scheme. Clinic 7 adds "/ws/7/queue/" to it.
QString queueSocket(qint64 clinicId, const ApiHosts& hosts) { return absolute(hosts.webSocket, path("ws", clinicId, "queue")); }
QString conversationsSocket(qint64 clinicId, const ApiHosts& hosts)
{
    return absolute(hosts.webSocket, path("ws", clinicId, "conversations"));
}
// Has no clinic id, unlike the other two sockets, so one address serves whichever clinic is in
// use.
QString notificationsSocket(const ApiHosts& hosts) { return absolute(hosts.webSocket, path("ws", "notifications")); }

} // namespace ApiEndpoints
} // namespace orv
