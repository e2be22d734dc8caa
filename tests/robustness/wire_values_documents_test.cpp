// Prescriptions with the drug search and interactions, lab referrals and
// their catalogue, medical reports, and the visit's catalogues and chief
// complaints, read for their values.
#include "robustness/wire_values.h"

#include "features/catalogue/data/models/catalogue_item_model.h"
#include "features/chief_complaints/data/models/chief_complaint_model.h"
#include "features/lab_referrals/data/mappers/lab_mapper.h"
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"
#include "features/medical_reports/data/models/medical_report_model.h"
#include "features/medicine/data/mappers/medicine_mappers.h"
#include "features/prescribing/data/mappers/prescription_mappers.h"

namespace orv {
namespace {

using namespace test::wire;

// Reads document replies into models, carries most of them on to their entities, and flattens the
// outcome into JSON that can be compared field by field. Prescriptions, lab referrals, labs, lab
// tests and medicines go through a separate mapper, while reports, templates and drafts convert
// themselves with toEntity; catalogue items and chief complaints are compared as models.
// documentCases joins a body to one of these readers and to the expected fields. The readers share
// no state and can run in any order.
Json prescriptionFields(const Json& body)
{
    const Prescription p = PrescriptionModelMapper::toEntity(PrescriptionModel::fromJson(JsonView(body)));
    // Signing, revoking, token and expiry are optional and come out as null when unset, while the
    // creation time goes through wireTime and so must exist. A sample such as
    // "2026-03-01T10:00:00.000Z" is in the millisecond form that wireTime writes.
    return {{"id", p.id},
            {"visit", p.visitId},
            {"created_at", wireTime(p.createdAt)},
            {"signed_at", wireOpt(p.signedAt)},
            {"revoked_at", wireOpt(p.revokedAt)},
            {"token", wireOpt(p.token)},
            {"expires_at", wireOpt(p.expiresAt)},
            {"lines", wireList(p.lineItems, [](const PrescriptionLineItem& l) {
                 // Form and frequency are turned back into their wire words instead of enum
                 // numbers, so a line that states neither shows as empty text and cannot pass for
                 // a real choice. The drug number and the override name stay optional: without a
                 // drug number the line is still read, with drug null and its name kept.
                 return Json{{"id", wireOpt(l.id)},
                             {"drug", wireOpt(l.drugId)},
                             {"override", wireOpt(l.drugNameOverride)},
                             {"name", wireText(l.drugName)},
                             {"form", wireText(drugFormWireValue(l.form))},
                             {"frequency", wireText(drugFrequencyWireValue(l.frequency))},
                             {"dose", wireText(l.dose)},
                             {"duration", wireText(l.duration)},
                             {"notes", wireText(l.notes)}};
             })}};
}

Json labReferralFields(const Json& body)
{
    // Model and mapper are both run, so an expected value here covers the parsing and the
    // conversion to the entity together. A mismatch can come from either step.
    const LabReferral r = LabReferralModelMapper::toEntity(LabReferralModel::fromJson(JsonView(body)));
    // Urgency and status are shown twice, as the enum number and as the text that was sent. The
    // text is filled when the enum has no match: status "completed" gives unknown with "completed"
    // kept beside it, while a recognised urgency gives urgent with an empty text. Comparing both
    // shows that an unfamiliar status is not lost.
    return {{"id", r.id},
            {"lab", wireText(r.labName)},
            {"visit", wireOpt(r.visitId)},
            {"urgency", int(r.urgency)},
            {"urgency_as_sent", wireText(r.urgencyAsSent)},
            {"notes", wireOpt(r.notes)},
            {"status", int(r.status)},
            {"status_as_sent", wireText(r.statusAsSent)},
            {"expires_at", wireTime(r.expiresAt)},
            {"created_at", wireTime(r.createdAt)},
            {"tests", wireList(r.lineItems,
                               [](const LabReferralLineItem& l) {
                                   // A test without a catalogue number keeps its name and gives a
                                   // null test. The name has no fallback in the case below, unlike
                                   // the number.
                                   return Json{{"test", wireOpt(l.labTestId)},
                                               {"name", wireText(l.testName)},
                                               {"override", wireOpt(l.testNameOverride)},
                                               {"notes", wireOpt(l.notes)}};
                               })},
            {"results", wireList(r.labNotes,
                                 [](const LabNote& n) {
                                     // The lab's notes appear under results, apart from the
                                     // referral's own notes field, which is a single optional
                                     // text.
                                     return Json{{"content", wireText(n.content)}, {"created_at", wireTime(n.createdAt)}};
                                 })},
            {"files", wireList(r.labAttachments, [](const LabAttachment& a) {
                 // The number and file name are all that is compared. The storage key and creation
                 // time of an attachment are listed among the paths without a fallback, but a
                 // change in their values would not show in this result.
                 return Json{{"id", a.id}, {"name", wireText(a.fileName)}};
             })}};
}

Json reportFields(const Json& body)
{
    const MedicalReport r = MedicalReportModel::fromJson(JsonView(body)).toEntity();
    // The report's times are plain text here, unlike those of a prescription:
    // "2026-03-01T10:00:00Z" is expected as it stands, with no milliseconds added, and a missing
    // created_at reads as empty text. Language and status are enum numbers, so the expected side
    // must cast the same enumerators.
    return {{"id", r.id},
            {"visit", r.visitId},
            {"patient", r.patientId},
            {"title", wireText(r.title)},
            {"language", int(r.language)},
            {"body", wireText(r.body)},
            {"status", int(r.status)},
            {"created_at", wireText(r.createdAt)},
            {"signed_at", wireOpt(r.signedAt)},
            {"token", wireOpt(r.token)}};
}

Json reportTemplatesFields(const Json& body)
{
    // The rows sit under results on the wire, but the list returned is the bare array, so
    // /results/0/title is checked at /0/title.
    return wireList(readModelList<MedicalReportTemplateModel>(body), [](const MedicalReportTemplateModel& m) {
        const MedicalReportTemplate t = m.toEntity();
        // The template and clinic numbers are both optional, and a template lacking either is kept
        // with null in that place.
        return Json{{"id", wireOpt(t.id)},
                    {"clinic", wireOpt(t.clinicId)},
                    {"title", wireText(t.title)},
                    {"body", wireText(t.body)}};
    });
}

Json medicinesFields(const Json& body)
{
    // A reply without results gives an empty list here, so the expected value for that row is an
    // empty array in place of the whole result.
    return wireList(medicineResultsFromJson(body), [](const MedicineModel& m) {
        const Medicine d = MedicineModelMapper::toEntity(m);
        // The sample is a medicine that is not controlled, so false goes with a null category. The
        // type is compared as a number and has no fallback row of its own.
        return Json{{"id", d.id},
                    {"name", wireText(d.name)},
                    {"type", int(d.type)},
                    {"scientific", wireOpt(d.scientificName)},
                    {"controlled", d.isControlled},
                    {"category", wireOpt(d.controlledCategory)}};
    });
}

Json interactionsFields(const Json& body)
{
    // Duplicates are removed before the list is flattened, so what is compared is the list after
    // that step. On the wire the entries are grouped by drug number: /results/31/0 is the first
    // entry under drug 31. That entry's own drug_name becomes the second name, and the first name
    // has to be found for 31 itself.
    return wireList(dedupeDrugInteractions(drugInteractionAnswerFromJson(body)), [](const DrugInteraction& i) {
        return Json{{"first", wireText(i.firstDrugName)},
                    {"second", wireText(i.secondDrugName)},
                    {"about", wireText(i.description)},
                    {"effect", wireText(i.effectType)}};
    });
}

// The sample bodies hold values that differ from the fallbacks, or dropping a key would prove
// nothing. The medical report is in Arabic because a missing language reads as English. Its status
// is signed because a missing one reads as unsigned, even though the same body still has a signing
// time. A missing list reads as empty, as with line_items, whereas a missing field inside a line
// changes that field alone.
std::vector<ValueCase> documentCases()
{
    return {
        // An unstated form or frequency stays unstated, never tablet or
        // once daily.
        {"prescription", kPrescription, prescriptionFields,
         {{"id", 12},
          {"visit", 40},
          {"created_at", "2026-03-01T10:00:00.000Z"},
          {"signed_at", "2026-03-01T10:30:00.000Z"},
          {"revoked_at", nullptr},
          {"token", "rx-12"},
          {"expires_at", "2026-04-01T10:00:00.000Z"},
          {"lines", Json::array({{{"id", 7},
                                  {"drug", 31},
                                  {"override", nullptr},
                                  {"name", "Amoxil"},
                                  {"form", "capsule"},
                                  {"frequency", "three_times_daily"},
                                  {"dose", "1 capsule"},
                                  {"duration", "7 days"},
                                  {"notes", "After food"}}})}},
         {{"/signed_at", "/signed_at", nullptr},
          {"/token", "/token", nullptr},
          {"/expires_at", "/expires_at", nullptr},
          {"/line_items", "/lines", Json::array()},
          {"/line_items/0/drug", "/lines/0/drug", nullptr},
          {"/line_items/0/drug_name", "/lines/0/name", ""},
          {"/line_items/0/dose", "/lines/0/dose", ""},
          {"/line_items/0/dosage_form", "/lines/0/form", ""},
          {"/line_items/0/frequency", "/lines/0/frequency", ""},
          {"/line_items/0/duration", "/lines/0/duration", ""},
          {"/line_items/0/notes", "/lines/0/notes", ""}},
         {"/id", "/visit", "/created_by", "/created_at", "/line_items/0", "/line_items/0/id"},
         {"/signed_at", "/token", "/line_items", "/line_items/0/drug", "/line_items/0/drug_name",
          "/line_items/0/dose", "/line_items/0/dosage_form", "/line_items/0/frequency", "/line_items/0/notes"}},
        {"lab referral", kLabReferral, labReferralFields,
         {{"id", 5},
          {"lab", "Al-Noor Lab"},
          {"visit", 11010},
          {"urgency", int(LabReferralUrgency::urgent)},
          {"urgency_as_sent", ""},
          {"notes", "Fasting"},
          {"status", int(LabReferralStatus::unknown)},
          {"status_as_sent", "completed"},
          {"expires_at", "2026-04-01T10:00:00.000Z"},
          {"created_at", "2026-03-01T07:00:00.000Z"},
          {"tests", Json::array({{{"test", 7}, {"name", "CBC"}, {"override", nullptr}, {"notes", nullptr}}})},
          {"results", Json::array({{{"content", "Normal"}, {"created_at", "2026-03-02T10:00:00.000Z"}}})},
          {"files", Json::array({{{"id", 3}, {"name", "cbc.pdf"}}})}},
         {{"/lab_name", "/lab", ""},
          {"/visit_id", "/visit", nullptr},
          {"/notes", "/notes", nullptr},
          {"/line_items", "/tests", Json::array()},
          {"/lab_notes", "/results", Json::array()},
          {"/lab_attachments", "/files", Json::array()},
          {"/line_items/0/lab_test", "/tests/0/test", nullptr}},
         {"/id", "/lab_id", "/patient_id", "/urgency", "/status", "/token", "/expires_at", "/created_at",
          "/line_items/0", "/line_items/0/id", "/line_items/0/test_name", "/lab_notes/0/id", "/lab_notes/0/content",
          "/lab_notes/0/created_at", "/lab_attachments/0/id", "/lab_attachments/0/file_name",
          "/lab_attachments/0/storage_key", "/lab_attachments/0/created_at"},
         {"/lab_name", "/visit_id", "/notes", "/line_items", "/line_items/0/lab_test"}},
        {"labs", kLabs,
         [](const Json& b) {
             // Number and name are taken from the entity but the phone from the model, so the
             // phone is checked as parsed, before any mapping. Without one it is empty text, not
             // null.
             return wireList(modelsFromJsonList<LabModel>(JsonView(b)), [](const LabModel& m) {
                 const Lab lab = LabModelMapper::toEntity(m);
                 return Json{{"id", lab.id}, {"name", wireText(lab.name)}, {"phone", wireText(m.phone)}};
             });
         },
         Json::array({{{"id", 3}, {"name", "Al-Noor Lab"}, {"phone", "+9647700000003"}}}),
         {{"/0/phone", "/0/phone", ""}},
         {"/0", "/0/id", "/0/name"},
         {"/0/phone"}},
        {"lab tests", kLabTests,
         [](const Json& b) {
             // The code is optional and gives null when missing, where the phone of a lab gives
             // empty text. Keep wireOpt for the one and wireText for the other, or the fallback
             // rows no longer match.
             return wireList(modelsFromJsonList<LabTestModel>(JsonView(b)), [](const LabTestModel& m) {
                 const LabTest test = LabTestModelMapper::toEntity(m);
                 return Json{{"id", test.id}, {"name", wireText(test.name)}, {"code", wireOpt(test.code)}};
             });
         },
         Json::array({{{"id", 7}, {"name", "CBC"}, {"code", "C1"}}}),
         {{"/0/code", "/0/code", nullptr}},
         {"/0", "/0/id", "/0/name"},
         {"/0/code"}},
        {"medical report", kMedicalReport, reportFields,
         {{"id", 21},
          {"visit", 11010},
          {"patient", 1101},
          {"title", "Sick leave"},
          {"language", int(ReportLanguage::ar)},
          {"body", "يحتاج المريض إلى راحة"},
          {"status", int(ReportStatus::signed_)},
          {"created_at", "2026-03-01T10:00:00Z"},
          {"signed_at", "2026-03-01T11:00:00Z"},
          {"token", "mr-21"}},
         {{"/title", "/title", ""},
          {"/language", "/language", int(ReportLanguage::en)},
          {"/body", "/body", ""},
          {"/status", "/status", int(ReportStatus::unsigned_)},
          {"/created_at", "/created_at", ""},
          {"/signed_at", "/signed_at", nullptr},
          {"/token", "/token", nullptr}},
         {"/id", "/visit_id", "/patient_id", "/clinic_id"},
         {"/title", "/language", "/body", "/status", "/created_at", "/signed_at", "/token"}},
        {"report templates", kReportTemplates, reportTemplatesFields,
         Json::array({{{"id", 2}, {"clinic", 11}, {"title", "Fitness"}, {"body", "Fit to work"}}}),
         {{"/results/0/id", "/0/id", nullptr},
          {"/results/0/clinic_id", "/0/clinic", nullptr},
          {"/results/0/title", "/0/title", ""},
          {"/results/0/body", "/0/body", ""}},
         {"/results", "/results/0"},
         {"/results/0/id", "/results/0/clinic_id", "/results/0/title", "/results/0/created_at"}},
        {"medicine search", kMedicineResults, medicinesFields,
         Json::array({{{"id", 31},
                       {"name", "Amoxil"},
                       {"type", int(MedicineType::compound)},
                       {"scientific", "Amoxicillin"},
                       {"controlled", false},
                       {"category", nullptr}}}),
         {{"/results", "", Json::array()},
          {"/results/0/name", "/0/name", ""},
          {"/results/0/scientific_name", "/0/scientific", nullptr}},
         {"/results/0", "/results/0/id"},
         {"/results", "/results/0/name", "/results/0/type", "/results/0/scientific_name", "/results/0/is_controlled"}},
        // Drug 31 is named by no entry: its name is empty.
        {"drug interactions", kDrugInteractions, interactionsFields,
         Json::array({{{"first", ""}, {"second", "Warfarin"}, {"about", "Raises INR"}, {"effect", "major"}}}),
         {{"/results", "", Json::array()},
          {"/results/31/0/drug_name", "/0/second", ""},
          {"/results/31/0/description", "/0/about", ""},
          {"/results/31/0/effect_type", "/0/effect", ""}},
         {"/results/31/0", "/results/31/0/drug_id"},
         {"/results", "/results/31", "/results/31/0/drug_name", "/results/31/0/effect_type"}},
        {"catalogue", kCatalogue,
         [](const Json& b) {
             // An item is kept even when a key is missing: the name becomes empty text, the code
             // null and the choice flag false. The sample has the flag true so that the fallback
             // can be seen.
             return wireList(CatalogueItemModel::listFromJson(JsonView(b)), [](const CatalogueItemModel& m) {
                 return Json{{"name", wireText(m.name)}, {"code", wireOpt(m.code)}, {"choice", m.isChoice}};
             });
         },
         Json::array({{{"name", "Penicillin"}, {"code", "PEN"}, {"choice", true}}}),
         {{"/0/name", "/0/name", ""}, {"/0/code", "/0/code", nullptr}, {"/0/is_choice", "/0/choice", false}},
         {"/0"},
         {"/0/name", "/0/code", "/0/is_choice"}},
        {"chief complaints", kChiefComplaints,
         [](const Json& b) {
             // The two names fall back separately: without name_en the English text is empty, and
             // the Arabic one is not copied into its place.
             return wireList(ChiefComplaintModel::listFromJson(JsonView(b)), [](const ChiefComplaintModel& m) {
                 return Json{{"en", wireText(m.nameEn)}, {"ar", wireText(m.nameAr)}};
             });
         },
         Json::array({{{"en", "Headache"}, {"ar", "صداع"}}}),
         {{"/0/name_en", "/0/en", ""}, {"/0/name_ar", "/0/ar", ""}},
         {"/0"},
         {"/0/name_en", "/0/name_ar"}},
        {"report draft", kReportDraft,
         [](const Json& b) {
             // No key of a draft is listed as lacking a fallback, so a missing title or body
             // leaves that text empty and the draft is still read.
             const ReportDraft draft = ReportDraftModel::fromJson(JsonView(b)).toEntity();
             return Json{{"title", wireText(draft.title)}, {"body", wireText(draft.body)}};
         },
         {{"title", "Sick leave"}, {"body", "Rest for three days"}},
         {{"/title", "/title", ""}, {"/body", "/body", ""}},
         {},
         {"/title", "/body"}},
    };
}

ORV_WIRE_VALUE_TESTS(WireValuesDocumentsTest, documentCases)

} // namespace
} // namespace orv
