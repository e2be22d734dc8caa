/*
 * Turns patient, visit and attachment operations into calls to the service and reads the answers
 * into models. Most methods build a path and perhaps a JSON body, await one request and hand the
 * answer to a small reader that passes a failed request on as the error. Uploads take three steps
 * in a fixed order: ask for an upload address, put the bytes there with a separate client, then
 * register the stored object with the service. The data source must outlive its running tasks,
 * since the uploads use its members again after the first wait.
 */
#include "features/patients/data/datasources/patient_remote_data_source.h"

#include "features/patients/data/datasources/document_media_type.h"
#include "core/json/answer_text.h"
#include "core/json/service_time.h"

#include "core/l10n/digit_localization.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/logging/logger.h"
#include "core/network/http_client.h"
#include "core/network/plain_http_client.h"
#include "core/util/api_endpoints.h"
#include "core/util/iraqi_phone.h"

#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace orv {

namespace {

using namespace std::chrono_literals;

const Logger& uploadLog()
{
    static const Logger logger(QStringLiteral("PatientUpload"));
    return logger;
}

// The registered document's id, as the service answered it.
std::optional<qint64> storedDocumentId(const HttpResult& answer)
{
    // The key is looked for before it is read, because reading an absent key from a constant JSON
    // object is not allowed. The id only serves the log line in registerUpload, so an answer
    // without a whole-number id does not make the upload fail.
    if (!answer || !answer->isJson || !answer->data.is_object() || !answer->data.contains("id"))
        return std::nullopt;
    const auto& id = answer->data["id"];
    if (!id.is_number_integer())
        return std::nullopt;
    return id.get<qint64>();
}

// The digits a phone number is searched by, or none when the text is no
// phone number. The service stores numbers in international form and finds
// them by a part of their digits: a number written locally ("0772 872 6738"),
// internationally ("+964 772 872 6738", "00964…") or with dashes and brackets
// is sent as its digits after the country code of Iraq and the leading 0, so
// every form finds the same patients; another country's number keeps its
// country digits.
std::optional<QString> phoneSearchDigits(const QString& compact)
{
    QString dialled = compact;
    // Spaces are gone already, taken out by normalizeSearchQuery; here go the other separators
    // people write in numbers. What remains must be digits with at most one plus in front, so
    // "Ali2", a lone "-" and an empty text are no phone numbers and are searched as typed.
    dialled.remove(QRegularExpression(QStringLiteral("[-().]")));
    static const QRegularExpression number(QStringLiteral("^\\+?[0-9]+$"));
    if (!number.match(dialled).hasMatch())
        return std::nullopt;
    QString digits = dialled;
    // The plus and the "00" both mark an international number and lead on to the country code
    // test. A number with neither returns from the last branch: "07728726738" becomes
    // "7728726738", and digits that begin with 964 but have no such prefix stay whole.
    if (digits.startsWith(u'+'))
        digits.remove(0, 1);
    else if (digits.startsWith(QStringLiteral("00")))
        digits.remove(0, 2);
    else // "0" alone is a search for 0, not an empty one.
        return digits.startsWith(u'0') && digits.size() > 1 ? digits.mid(1) : digits;
    // A prefix typed alone ("00", "+964") is searched by the digits typed:
    // only an empty text is an empty search.
    if (digits.isEmpty())
        return dialled;
    // International: Iraq's code goes, and a "(0)" written after it.
    if (digits.startsWith(QStringLiteral("964"))) {
        // "+9640772…" gives "0772…" after the code and "772…" after the zero, the same digits as
        // the local form. When nothing follows the code, as in "+964" or "+9640", the digits with
        // the code are returned, so the search text does not become empty.
        QString national = digits.mid(3);
        if (national.startsWith(u'0'))
            national.remove(0, 1);
        return national.isEmpty() ? digits : national;
    }
    return digits;
}

// A phone number goes as its digits (above); anything else as typed, with
// its digits made ASCII.
QString normalizeSearchQuery(const QString& query)
{
    QString compact;
    // The copy without spaces is only for the phone test. A name such as "Sara Ali" fails that
    // test and is sent from the original text, with its spaces kept.
    for (const QChar c : query) {
        if (!c.isSpace())
            compact += c;
    }
    // Digits are made ASCII before the test, because its pattern accepts only 0 to 9; a number
    // typed in Arabic digits would otherwise be searched as plain text.
    if (const auto digits = phoneSearchDigits(latinizeDigits(compact)))
        return *digits;
    return latinizeDigits(query);
}

// A failed request returns its error before the body is touched. Otherwise the result is whatever
// the model's own fromJson makes of the body, so a new model needs only that function to be used
// here.
template <typename Model>
RemoteResult<Model> readObject(const HttpResult& answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    return Model::fromJson(JsonView(answer->data));
}

// The same rule for an answer that holds a list: the error goes on unchanged, and the elements are
// read by the shared list reader.
template <typename Model>
RemoteResult<QList<Model>> readList(const HttpResult& answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    return modelsFromJsonList<Model>(JsonView(answer->data));
}

// For calls where success itself is the answer: the body is ignored, so its shape cannot turn a
// successful delete or upload into an error.
RemoteResult<void> readNothing(const HttpResult& answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    return {};
}

// Both download methods end here; they return the address as text and do not fetch the file behind
// it.
RemoteResult<QString> readUrl(const HttpResult& answer)
{
    if (!answer)
        return std::unexpected(answer.error());
    return answerText(answer->data, "url");
}

// Opened for the PUT to read from as the bytes go out.
std::shared_ptr<QFile> openForUpload(const QString& path)
{
    // Shared ownership lets the file stay open for as long as the transfer holds it. A file that
    // cannot be opened raises an exception instead of an error result; it passes through
    // presignAndPut and the upload method to whoever awaits the task, so callers have to expect
    // both kinds of failure.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw std::runtime_error("the file to upload cannot be read");
    return file;
}

} // namespace

QCoro::Task<RemoteResult<PatientsPageModel>> PatientRemoteDataSourceImpl::getPatients(qint64 clinicId, int page,
                                                                                      std::optional<QString> orderBy,
                                                                                      std::optional<QString> orderDir)
{
    // The arguments are taken by value, as in the other methods here, so they live in the
    // coroutine's own frame and do not depend on the caller's variables during the wait.
    QString path = ApiEndpoints::patientsList(clinicId, page, orderBy, orderDir);
    const auto answer = co_await http_->get(std::move(path));
    co_return readObject<PatientsPageModel>(answer);
}

QCoro::Task<RemoteResult<QList<PatientModel>>> PatientRemoteDataSourceImpl::search(qint64 clinicId, QString query)
{
    // The query is normalized here and not by the caller, so differently written forms of one
    // number lead to the same request: "0772 872 6738" and "+964 772 872 6738" both search for
    // "7728726738".
    QString path = ApiEndpoints::patientsSearch(clinicId, normalizeSearchQuery(query));
    const auto answer = co_await http_->get(std::move(path));
    co_return readList<PatientModel>(answer);
}

QCoro::Task<RemoteResult<PatientModel>> PatientRemoteDataSourceImpl::create(qint64 clinicId, QString fullName,
                                                                           QString gender, QString phone,
                                                                           std::optional<int> age)
{
    Json body = Json::object();
    body["full_name"] = toStd(fullName);
    // The number goes through the E.164 conversion here and in updateBasicInfo; a new method that
    // writes a phone number needs the same step to send the same form.
    body["phone"] = toStd(iraqiPhoneToE164(phone));
    body["gender"] = toStd(gender);
    // An unknown age is left out of the body, while the date of birth is sent as an explicit null
    // each time.
    if (age)
        body["age"] = *age;
    body["date_of_birth"] = nullptr;
    QString path = ApiEndpoints::patientsCreate(clinicId);
    const auto answer = co_await http_->post(std::move(path), std::move(body));
    co_return readObject<PatientModel>(answer);
}

QCoro::Task<RemoteResult<PatientModel>> PatientRemoteDataSourceImpl::updateBasicInfo(qint64 clinicId,
                                                                                    qint64 patientId,
                                                                                    std::optional<QString> fullName,
                                                                                    std::optional<QString> gender,
                                                                                    std::optional<QString> phone)
{
    // Only the fields that are given enter the body, so the request names just what is to change.
    // An absent value and an empty text therefore differ: the first leaves its key out, the second
    // sends "" for a name or gender. With no field given, an empty object is still sent.
    Json body = Json::object();
    if (fullName)
        body["full_name"] = toStd(*fullName);
    if (phone)
        body["phone"] = toStd(iraqiPhoneToE164(*phone));
    if (gender)
        body["gender"] = toStd(*gender);
    QString path = ApiEndpoints::patientBasicInfo(clinicId, patientId);
    const auto answer = co_await http_->patch(std::move(path), std::move(body));
    co_return readObject<PatientModel>(answer);
}

QCoro::Task<RemoteResult<PatientFullProfileModel>> PatientRemoteDataSourceImpl::getProfile(qint64 clinicId,
                                                                                          qint64 patientId)
{
    QString path = ApiEndpoints::patientProfile(clinicId, patientId);
    const auto answer = co_await http_->get(std::move(path));
    co_return readObject<PatientFullProfileModel>(answer);
}

QCoro::Task<RemoteResult<VisitModel>> PatientRemoteDataSourceImpl::closeVisit(qint64 clinicId, qint64 patientId,
                                                                             qint64 visitId, QDateTime closedAt)
{
    Json body = Json::object();
    // The closing time is the caller's, not the moment of the request, and is written in the
    // service's own time format.
    body["closed_recorded_at"] = toStd(toServiceTime(closedAt));
    QString path = ApiEndpoints::visitClose(clinicId, patientId, visitId);
    const auto answer = co_await http_->post(std::move(path), std::move(body));
    co_return readObject<VisitModel>(answer);
}

QCoro::Task<RemoteResult<VisitModel>> PatientRemoteDataSourceImpl::updateVisitTitle(qint64 clinicId,
                                                                                   qint64 patientId, qint64 visitId,
                                                                                   std::optional<QString> title)
{
    Json body = Json::object();
    // Unlike the optional fields of updateBasicInfo, the title's key is always in the body: no
    // title is sent as null, not left out. Both branches are made Json so that the conditional has
    // one type.
    body["title"] = title ? Json(toStd(*title)) : Json(nullptr);
    QString path = ApiEndpoints::visitTitle(clinicId, patientId, visitId);
    const auto answer = co_await http_->patch(std::move(path), std::move(body));
    co_return readObject<VisitModel>(answer);
}

QCoro::Task<RemoteResult<void>> PatientRemoteDataSourceImpl::deleteVisit(qint64 clinicId, qint64 patientId,
                                                                        qint64 visitId)
{
    QString path = ApiEndpoints::visit(clinicId, patientId, visitId);
    const auto answer = co_await http_->del(std::move(path));
    co_return readNothing(answer);
}

QCoro::Task<RemoteResult<VisitAttachmentModel>> PatientRemoteDataSourceImpl::uploadVisitAttachment(
    qint64 clinicId, qint64 patientId, qint64 visitId, QString fileName, QString filePath, qint64 fileSize)
{
    // The name is copied here because registerUpload needs it again below, while the path on disk
    // is used only by this step and can be moved.
    auto stored = co_await presignAndPut(clinicId, patientId, fileName, std::move(filePath), fileSize);
    // When the address request or the put fails, the method ends with that error and nothing is
    // registered, so no attachment is recorded for bytes that did not arrive.
    if (!stored)
        co_return std::unexpected(std::move(stored.error()));
    QString path = ApiEndpoints::visitAttachments(clinicId, patientId, visitId);
    const auto registered = co_await registerUpload(std::move(path), std::move(*stored), std::move(fileName));
    co_return readObject<VisitAttachmentModel>(registered);
}

QCoro::Task<RemoteResult<void>> PatientRemoteDataSourceImpl::deleteVisitAttachment(qint64 clinicId,
                                                                                  qint64 patientId, qint64 visitId,
                                                                                  qint64 attachmentId)
{
    QString path = ApiEndpoints::visitAttachment(clinicId, patientId, visitId, attachmentId);
    const auto answer = co_await http_->del(std::move(path));
    co_return readNothing(answer);
}

QCoro::Task<RemoteResult<QString>> PatientRemoteDataSourceImpl::getVisitAttachmentDownloadUrl(qint64 clinicId,
                                                                                             qint64 patientId,
                                                                                             qint64 visitId,
                                                                                             qint64 attachmentId)
{
    QString path = ApiEndpoints::visitAttachmentUrl(clinicId, patientId, visitId, attachmentId);
    const auto answer = co_await http_->get(std::move(path));
    co_return readUrl(answer);
}

QCoro::Task<RemoteResult<QList<PatientAttachmentModel>>> PatientRemoteDataSourceImpl::getPatientAttachments(
    qint64 clinicId, qint64 patientId)
{
    // The same path serves the listing here, by GET, and the registration in
    // uploadPatientAttachment, by POST.
    QString path = ApiEndpoints::patientAttachments(clinicId, patientId);
    const auto answer = co_await http_->get(std::move(path));
    co_return readList<PatientAttachmentModel>(answer);
}

QCoro::Task<RemoteResult<void>> PatientRemoteDataSourceImpl::uploadPatientAttachment(qint64 clinicId,
                                                                                    qint64 patientId,
                                                                                    QString fileName,
                                                                                    QString filePath,
                                                                                    qint64 fileSize)
{
    // Runs the same steps as a visit's attachment; what differs is the path it registers under and
    // that the service's description of the new attachment is dropped. A caller who wants to show
    // it has to read the list again.
    auto stored = co_await presignAndPut(clinicId, patientId, fileName, std::move(filePath), fileSize);
    if (!stored)
        co_return std::unexpected(std::move(stored.error()));
    QString path = ApiEndpoints::patientAttachments(clinicId, patientId);
    const auto registered = co_await registerUpload(std::move(path), std::move(*stored), std::move(fileName));
    co_return readNothing(registered);
}

QCoro::Task<RemoteResult<void>> PatientRemoteDataSourceImpl::deletePatientAttachment(qint64 clinicId,
                                                                                    qint64 patientId, QString uuid)
{
    // Patient attachments are addressed by a text identifier, visit attachments by a number
    // together with their visit; the two cannot stand in for each other.
    QString path = ApiEndpoints::patientAttachmentByUuid(clinicId, patientId, uuid);
    const auto answer = co_await http_->del(std::move(path));
    co_return readNothing(answer);
}

QCoro::Task<RemoteResult<QString>> PatientRemoteDataSourceImpl::getPatientAttachmentDownloadUrl(qint64 clinicId,
                                                                                               qint64 patientId,
                                                                                               QString uuid)
{
    QString path = ApiEndpoints::patientAttachmentUrl(clinicId, patientId, uuid);
    const auto answer = co_await http_->get(std::move(path));
    co_return readUrl(answer);
}

// The first two steps of an upload. It returns what registerUpload needs to name the object: the
// media type, the storage key the service gave out and the size that was sent.
QCoro::Task<RemoteResult<PatientRemoteDataSourceImpl::StoredObject>> PatientRemoteDataSourceImpl::presignAndPut(
    qint64 clinicId, qint64 patientId, QString fileName, QString filePath, qint64 pickedSize)
{
    // Worked out once and used for the address request, the put and the registration, so that all
    // three announce the same type.
    const QString mimeType = documentMediaType(fileName);
    Json request = Json::object();
    request["file_name"] = toStd(fileName);
    request["mime_type"] = toStd(mimeType);
    QString path = ApiEndpoints::patientUploadUrl(clinicId, patientId);
    const auto answer = co_await http_->post(std::move(path), std::move(request));
    auto target = readObject<UploadUrlModel>(answer);
    if (!target)
        co_return std::unexpected(std::move(target.error()));

    // The file is opened only after the service has granted an address, so a refused request does
    // not touch the disk.
    auto file = openForUpload(filePath);
    // The size is measured on the opened file, and this value goes to both the put and the
    // registration. If 1000 bytes were picked and the file now has 1200, then 1200 are sent and
    // registered, and the log reads "1200 bytes, 1000 when picked"; the picked size has no other
    // use.
    const qint64 size = file->size();
    const QUrl address(target->uploadUrl);
    // The address and its query are a credential: only the host is logged.
    // A file changed since it was picked goes as it is now.
    const QString picked = size == pickedSize ? QString() : QStringLiteral(", %1 when picked").arg(pickedSize);
    // How much the description shows depends on the verbose setting. There is no id to give yet,
    // since the document is not registered until after the put.
    const QString document = LogRedactor::describeDocument(std::nullopt, mimeType, fileName, AppLog::verbose());
    // All values go into one arg call, which fills the places in a single pass; with chained
    // calls, a "%2" inside a file name could be taken for a place to fill.
    uploadLog().info(QStringLiteral("putting %1 of patient %2 (%3 bytes%4) to %5")
                         .arg(document, QString::number(patientId), QString::number(size), picked, address.host()));
    // A client of its own sends the bytes to the address the service gave, apart from http_, which
    // talks to the service itself. It lives in the coroutine's frame and so lasts through the wait
    // below.
    PlainHttpClient storage(TransferTimeouts{30s, 300s, 60s}, *timers_);
    const auto put = co_await storage.upload(address, std::move(file), size, mimeType);
    // The warning names the kind of failure and the host but not the full address, for the reason
    // given above; the error itself goes on to the caller unchanged.
    if (!put) {
        uploadLog().warning(QStringLiteral("put of %1 to %2 failed (%3)")
                                .arg(document, address.host(), httpErrorKindName(put.error().kind)));
        co_return std::unexpected(put.error());
    }
    co_return StoredObject{mimeType, target->storageKey, size};
}

// The last step of an upload: tells the service which stored object belongs to which record. The
// path decides whether that is a visit or a patient, and the raw answer is returned because the
// two callers read it differently.
QCoro::Task<HttpResult> PatientRemoteDataSourceImpl::registerUpload(QString path, StoredObject object,
                                                                    QString fileName)
{
    Json body = Json::object();
    // The key is the one the service handed out with the upload address, and it ties this request
    // to the bytes already put there.
    body["storage_key"] = toStd(object.storageKey);
    body["file_name"] = toStd(fileName);
    body["mime_type"] = toStd(object.mimeType);
    body["file_size"] = object.size;
    auto answer = co_await http_->post(std::move(path), std::move(body));
    // Only a successful answer is logged here, now with the document's id when the service gave
    // one. A failure goes back without a log line of its own, as the error in the answer.
    if (answer)
        uploadLog().info(QStringLiteral("stored ")
                         + LogRedactor::describeDocument(storedDocumentId(answer), object.mimeType, fileName, false));
    co_return answer;
}

} // namespace orv
