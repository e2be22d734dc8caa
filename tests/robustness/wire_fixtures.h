/*
 * Keeps sample JSON bodies as raw string constants, which the tests parse for themselves; nothing
 * is checked when this header is compiled. The constants do not depend on one another in code, but
 * several describe the same records, so an id changed in one place may need changing in others.
 * They vary the form of the same field on purpose of coverage: times with an offset, in UTC or
 * without a zone, ages as number or text, and optional fields filled, null or left out. The log
 * privacy test runs the listed ones through the redactor, so their texts matter as well as their
 * keys.
 */
#pragma once
// Answers and frames as the service sends them, one per reader: the shapes
// the readers' own tests use, with every key the reader looks at present.

namespace orv::test::wire {

// The filled form of an entry. The payment adds up: 25000 collected less 5000 refunded is 20000
// net, and the refund list holds the same 5000. arrived_at has a fraction and an offset, and
// 08:31:00.250+03:00 is 05:31:00.250 in UTC.
inline constexpr const char* kQueueEntry = R"({"id": 812, "clinic": 11, "doctor": 501, "date": "2026-03-02",
  "booking_order": 4, "call_order": 6, "full_name": "Huda Salman", "phone": "+9647734445566", "age": 61,
  "gender": "female", "state": "waiting", "patient": 7001, "created_at": "2026-03-01T10:00:00Z",
  "arrived_at": "2026-03-02T08:31:00.250+03:00", "created_by": 101, "notes": "Lab results",
  "booking_source": "walk_in",
  "payment": {"collected": 25000, "refunded": 5000, "net": 20000, "payment_method": "card",
              "refunds": [{"amount": 5000, "description": "Partial", "payment_method": "cash"}]},
  "requires_vitals": true})";

// The sparse form of the same entry: patient, arrival, creator and payment are null, the age is
// the text "61.0", and created_at has no zone. A reader that takes only whole numbers for the age
// would fail here.
inline constexpr const char* kQueuePage = R"({"total": 1, "page": 1, "page_size": 50, "results": [
  {"id": 812, "clinic": 11, "doctor": 501, "date": "2026-03-02", "booking_order": 4, "call_order": 6,
   "full_name": "Huda Salman", "phone": "+9647734445566", "age": "61.0", "gender": "female", "state": "in_progress",
   "patient": null, "created_at": "2026-03-01T10:00:00", "arrived_at": null, "created_by": null, "notes": "",
   "booking_source": "reservation", "payment": null, "requires_vitals": false}]})";

// The entries sit in a list, and the frame's own "type" and "seq" stand outside them. Entry 9 is
// the one the next frames change.
inline constexpr const char* kQueueSnapshotFrame = R"({"type": "snapshot", "seq": 1, "entries": [
  {"id": 9, "booking_order": 2, "call_order": 3, "state": "waiting", "full_name": "Ali Hasan",
   "phone": "+9647701112233", "patient": 70, "doctor": 501, "notes": "Fasting", "age": 30, "gender": "male",
   "date": "2026-03-02", "created_at": "2026-03-02T08:00:00Z", "arrived_at": "2026-03-02T08:10:00Z",
   "requires_vitals": true, "booking_source": "walk_in"}]})";

// Here the entry's fields lie beside "type" and "seq" and not under a key of their own. The age is
// a text now, and requires_vitals and booking_source are null although the snapshot had values for
// both.
inline constexpr const char* kQueueUpdateFrame = R"({"type": "update", "seq": 2, "id": 9, "booking_order": 2,
  "call_order": 3, "state": "complete", "full_name": "Ali Hasan", "phone": "+9647701112233", "patient": 70,
  "doctor": 501, "notes": "", "age": "30", "gender": "male", "date": "2026-03-02",
  "created_at": "2026-03-02T08:00:00Z", "arrived_at": null, "requires_vitals": null, "booking_source": null})";

// Carries the id and nothing else of the entry, so the reader must not ask for further fields.
inline constexpr const char* kQueueRemoveFrame = R"({"type": "remove", "seq": 3, "id": 9})";

// Names the entry by its id and nests the payment. With nothing refunded the net equals the 25000
// collected, and the refund list is empty, not absent.
inline constexpr const char* kQueuePaymentFrame = R"({"type": "payment_updated", "seq": 4, "id": 9,
  "payment": {"collected": 25000, "refunded": 0, "net": 25000, "payment_method": "cash", "refunds": []}})";

// This frame and the next name a patient, not a queue entry: 70 is the patient of entry 9 in the
// snapshot above.
inline constexpr const char* kQueueVitalsFrame = R"({"type": "vitals_updated", "seq": 5, "patient": 70})";
inline constexpr const char* kQueueClinicalFrame = R"({"type": "clinical_data_updated", "seq": 6, "patient": 70})";

// The last message is inbound and freeform, so template_name and sent_by_id are null.
// last_inbound_at has an offset: 22:15:00.250+01:00 is 21:15:00.250 in UTC, an hour before the
// message's own 22:15 UTC.
inline constexpr const char* kConversation = R"({"id": 4, "patient_phone": "+9647701234567", "patient_id": 1101,
  "patient_name": "Sara Kareem", "last_inbound_at": "2026-03-28T22:15:00.250+01:00",
  "two_way_channel": "clinic_number", "chat_state": "freeform", "created_at": "2026-03-01T09:00:00Z",
  "last_message": {"id": 9, "conversation_id": 4, "direction": "inbound", "body": "hi", "channel": "whatsapp",
                   "message_type": "freeform", "template_name": null, "status": "delivered", "sent_by_id": null,
                   "created_at": "2026-03-28T22:15:00Z"}})";

// The counterpart with an outbound template message: template_name and sent_by_id are filled, and
// the message has no "channel" key at all.
inline constexpr const char* kConversationSnapshotFrame = R"({"type": "snapshot", "seq": 1, "entries": [
  {"id": 4, "patient_phone": "+9647701234567", "patient_id": 1101, "patient_name": "Sara Kareem",
   "last_inbound_at": "2026-03-28T22:15:00Z", "two_way_channel": "orvessa_number", "chat_state": "template_only",
   "created_at": "2026-03-01T09:00:00Z",
   "last_message": {"id": 9, "conversation_id": 4, "direction": "outbound", "body": "Your visit is tomorrow",
                    "message_type": "template", "template_name": "reminder", "status": "sent", "sent_by_id": 5,
                    "created_at": "2026-03-28T22:15:00Z"}}]})";

// A thin conversation under a key of its own: no patient_id, no patient_name, and a last message
// with two ids only. The reader must take absent keys as well as null ones.
inline constexpr const char* kConversationUpdatedFrame = R"({"type": "conversation_updated", "seq": 2,
  "conversation": {"id": 4, "patient_phone": "+9647701234567", "chat_state": "freeform",
                   "created_at": "2026-03-01T09:00:00Z", "last_message": {"id": 10, "conversation_id": 4}}})";

// The body is Arabic, so the path from bytes to the reader's text must keep UTF-8 intact.
inline constexpr const char* kConversationMessageFrame = R"({"type": "message", "seq": 3,
  "message": {"id": 11, "conversation_id": 4, "direction": "inbound", "body": "شكراً", "status": "delivered",
              "created_at": "2026-03-29T08:00:00Z"}})";

// Two ids to keep apart: conversation_id is the conversation, "id" the message, the same 11 that
// the frame above delivered. The status moves from "delivered" to "failed" and brings an error
// text.
inline constexpr const char* kConversationStatusFrame = R"({"type": "message_status", "seq": 4,
  "conversation_id": 4, "id": 11, "status": "failed", "error": "blocked"})";

// "cta" is a list of label and address pairs, and read_at is null here.
inline constexpr const char* kNotification = R"({"id": 8, "title": "Booked", "body": "Thursday",
  "notification_type": "reservation_created", "cta": [{"label": "Open", "url": "https://orvessa.example/r/1"}],
  "read_at": null, "created_at": "2026-03-02T08:00:00Z"})";

// The same notification 8, now with a read_at one hour after its creation, so both forms of the
// field are covered.
inline constexpr const char* kNotificationSnapshotFrame = R"({"type": "snapshot", "seq": 1, "entries": [
  {"id": 8, "title": "Booked", "body": "Thursday", "notification_type": "reservation_created",
   "cta": [{"label": "Open", "url": "https://orvessa.example/r/1"}], "read_at": "2026-03-02T09:00:00Z",
   "created_at": "2026-03-02T08:00:00Z"}]})";

// The notification's fields lie beside "type" and "seq", and "cta" is empty. 10:00+03:00 is 07:00
// in UTC, earlier than the 08:00 of notification 8, so comparing the times as plain text would put
// the two in the wrong order.
inline constexpr const char* kNotificationFrame = R"({"type": "notification", "seq": 2, "id": 9,
  "title": "Lab results", "body": "CBC is ready", "notification_type": "lab_result", "cta": [],
  "read_at": null, "created_at": "2026-03-02T10:00:00+03:00"})";

// A referral that has been answered: notes and attachments each carry their author's phone and
// display name. shared_visits and shared_attachments are lists of bare ids, not of objects.
inline constexpr const char* kReferral = R"({"id": 31, "contact_id": 4, "contact_name": "Dr. Omar",
  "patient_id": 1101, "patient_name": "Sara Kareem", "urgency": "urgent", "letter": "Dear colleague",
  "state": "replied", "token": "tok-31", "expires_at": "2026-04-01T00:00:00Z", "created_at": "2026-03-01T10:00:00Z",
  "shared_visits": [11010, 11011], "snapshot_erased_at": null, "shared_attachments": [5],
  "notes": [{"id": 1, "content": "Seen", "author_phone": "+9647700000001", "author_display": "Dr. Omar",
             "created_at": "2026-03-02T10:00:00Z"}],
  "attachments": [{"id": 2, "file_name": "echo.pdf", "mime_type": "application/pdf",
                   "author_phone": "+9647700000001", "author_display": "Dr. Omar",
                   "created_at": "2026-03-02T10:05:00Z"}]})";

// Notes and attachments are nested in a visit, which is nested in the patient. closed_at and
// title_overridden_at are null, and the attachment has a label but a null description. "referrals"
// is present and empty.
inline constexpr const char* kPatientProfile = R"({"id": 1101, "full_name": "Sara Kareem", "phone": "+9647701234567",
  "gender": "female", "age": 34, "date_of_birth": "1992-01-15", "clinic": 11,
  "visits": [{"id": 11010, "patient": 1101, "clinic": 11, "created_by": 5, "title": "Follow-up",
              "title_overridden_at": null, "created_at": "2026-03-01T10:00:00Z", "closed_at": null,
              "notes": [{"id": 3, "visit": 11010, "author": 5, "body": "Stable",
                         "created_at": "2026-03-01T10:10:00Z", "last_updated": "2026-03-01T10:12:00Z"}],
              "attachments": [{"id": 4, "visit": 11010, "uploaded_by": 5, "file_name": "x-ray.png",
                               "mime_type": "image/png", "file_size": 20480, "label": "Chest",
                               "description": null, "created_at": "2026-03-01T10:20:00Z"}]}],
  "referrals": []})";

// A row has last_visit_at in place of the profile's list of visits. The paging fields follow the
// results here and precede them in the queue page; a JSON reader finds them by key either way.
inline constexpr const char* kPatientsPage = R"({"results": [{"id": 1101, "full_name": "Sara Kareem",
  "phone": "+9647701234567", "gender": "female", "age": 34, "date_of_birth": "1992-01-15",
  "last_visit_at": "2026-03-01T10:00:00Z"}], "total": 1, "page": 1, "page_size": 25})";

// A bare list without a paging envelope. The uploader comes twice, as an id and as a display name.
inline constexpr const char* kPatientAttachments = R"([{"id": 7, "source": "visit", "uuid": "3f2a", "visit_id": 11010,
  "file_name": "scan.pdf", "created_at": "2026-03-01T10:00:00Z", "mime_type": "application/pdf",
  "file_size": 1024, "uploaded_by_user_id": 5, "uploaded_by_display": "Dr. Lina", "label": "Scan",
  "description": "Abdomen"}])";

inline constexpr const char* kDownloadLink = R"({"url": "https://storage.orvessa.example/get?sig=2"})";
inline constexpr const char* kLetterDraft = R"({"letter": "Dear colleague, please see"})";

// Both texts are expected to be masked in the log: storage_key and upload_url are among the free
// text keys of the privacy test.
inline constexpr const char* kUploadUrl = R"({"storage_key": "clinics/11/a.pdf",
  "upload_url": "https://storage.orvessa.example/put?sig=1"})";

// Signed and not revoked. Drug 31 is the Amoxil of kMedicineResults and a key in
// kDrugInteractions. drug_name_override is null here; the request bodies of the privacy test have
// the filled form.
inline constexpr const char* kPrescription = R"({"id": 12, "visit": 40, "created_by": 5,
  "signed_at": "2026-03-01T10:30:00Z", "revoked_at": null, "created_at": "2026-03-01T10:00:00Z", "token": "rx-12",
  "expires_at": "2026-04-01T10:00:00Z",
  "line_items": [{"id": 7, "drug": 31, "drug_name": "Amoxil", "drug_name_override": null, "dose": "1 capsule",
                  "dosage_form": "capsule", "frequency": "three_times_daily", "duration": "7 days",
                  "notes": "After food"}]})";

// Two time forms in one body: expires_at has no zone, while created_at, 10:00+03:00, is 07:00 in
// UTC. The referral's own "notes" is a text, and the lab's answers come apart from it in lab_notes
// and lab_attachments.
inline constexpr const char* kLabReferral = R"({"id": 5, "lab_id": 3, "lab_name": "Al-Noor Lab", "patient_id": 1101,
  "visit_id": 11010, "urgency": "urgent", "notes": "Fasting", "status": "completed", "token": "lab-5",
  "expires_at": "2026-04-01T10:00:00", "created_at": "2026-03-01T10:00:00+03:00",
  "line_items": [{"id": 1, "lab_test": 7, "test_name": "CBC", "test_name_override": null, "notes": null}],
  "lab_notes": [{"id": 2, "content": "Normal", "created_at": "2026-03-02T10:00:00Z"}],
  "lab_attachments": [{"id": 3, "file_name": "cbc.pdf", "storage_key": "labs/3/cbc.pdf",
                       "created_at": "2026-03-02T10:05:00Z"}]})";

// Lab 3 is the lab_id of kLabReferral, and test 7 in the next constant is its lab_test. Both
// answers are bare lists.
inline constexpr const char* kLabs = R"([{"id": 3, "name": "Al-Noor Lab", "phone": "+9647700000003"}])";
inline constexpr const char* kLabTests = R"([{"id": 7, "name": "CBC", "code": "C1"}])";

// A signed report with an Arabic body, so the long free text of this kind is also tried outside
// ASCII.
inline constexpr const char* kMedicalReport = R"({"id": 21, "visit_id": 11010, "patient_id": 1101, "clinic_id": 11,
  "title": "Sick leave", "language": "ar", "body": "يحتاج المريض إلى راحة", "status": "signed",
  "created_at": "2026-03-01T10:00:00Z", "signed_at": "2026-03-01T11:00:00Z", "token": "mr-21"})";

// Has a total but no page or page_size, unlike the patient and queue pages.
inline constexpr const char* kReportTemplates = R"({"results": [{"id": 2, "clinic_id": 11, "title": "Fitness",
  "body": "Fit to work", "created_at": "2026-03-01T10:00:00Z"}], "total": 1})";

// No id and no status: a draft is text alone, so the report reader's required fields cannot be
// asked of it.
inline constexpr const char* kReportDraft = R"({"title": "Sick leave", "body": "Rest for three days"})";

// The contact that kReferral points to: id 4, with the same name, and with the phone its note and
// attachment are signed with.
inline constexpr const char* kContacts = R"([{"id": 4, "phone": "+9647700000001", "name": "Dr. Omar",
  "specialty": "Cardiology", "notes": "Tuesdays", "source": "clinic"}])";

// A booking outside the queue: the fields of a queue entry without arrived_at, payment and
// requires_vitals.
inline constexpr const char* kReservation = R"({"id": 301, "clinic": 11, "doctor": 501, "date": "2026-03-03",
  "booking_order": 2, "call_order": 2, "full_name": "Ali Hasan", "phone": "+9647701112233", "age": 30,
  "gender": "male", "notes": "Morning", "state": "booked", "booking_source": "reservation", "patient": 70,
  "created_by": 101, "created_at": "2026-03-01T10:00:00Z"})";

// The net follows from the four sums: 125000 + 50000 - 5000 - 0 = 170000. Change one of them and
// the net must change too. The date has no time.
inline constexpr const char* kPaymentSummary = R"({"date": "2026-03-10", "cash_collected": 125000,
  "card_collected": 50000, "cash_refunded": 5000, "card_refunded": 0, "net": 170000, "entry_count": 14,
  "free_visits": 2, "currency": "IQD"})";

// Three lists tied together by key: a role's template_key names a template, and its permissions
// name keys in the domains. "report.sign" has no entry in the domains here, so a reader cannot
// count on finding a label for each permission.
inline constexpr const char* kClinicRoles = R"({"roles": [{"id": 1, "name_ar": "طبيب", "name_en": "Physician",
  "template_key": "physician", "permissions": ["visit.write_notes", "report.sign"], "is_system": true,
  "member_count": 2, "manages_clinic": false}],
  "domains": [{"domain": "visits", "label_en": "Visits", "label_ar": "الزيارات", "description_en": "Visit work",
               "description_ar": "عمل الزيارات",
               "permissions": [{"key": "visit.write_notes", "label_en": "Write notes", "label_ar": "كتابة الملاحظات",
                                "description_en": "Notes", "description_ar": "ملاحظات", "restricted": false}]}],
  "templates": [{"template_key": "physician", "label_en": "Physician", "label_ar": "طبيب",
                 "description_en": "Doctor", "description_ar": "طبيب", "permissions": ["visit.write_notes"]}]})";

// The name comes in three fields, a general one and one per language, as does the role's name in
// two.
inline constexpr const char* kClinicMembers = R"([{"user_id": 5, "full_name": "Lina Adel", "full_name_ar": "لينا عادل",
  "full_name_en": "Lina Adel", "phone": "+9647700000005", "role_id": 1, "role_name_ar": "طبيب",
  "role_name_en": "Physician", "is_physician": true}])";

// The member is wrapped in an object beside account_created. The per-language names are absent,
// and role_name_en is null where kClinicMembers has a text.
inline constexpr const char* kMemberCreated = R"({"member": {"user_id": 6, "full_name": "Noor Ali",
  "phone": "+9647700000006", "role_id": 2, "role_name_ar": "استقبال", "role_name_en": null, "is_physician": false},
  "account_created": true})";

// "stages" occurs twice with different content: inside collected_properties it lists properties,
// at the top it lists a cell per role. The missing descriptions come as null and as an empty text.
// In the cells "granted", "default" and "forced" are separate flags; the doctor's vitals cell is
// the one that is forced.
inline constexpr const char* kClinicalSettings = R"({"collected_properties": {"inherits_defaults": false,
  "stages": [{"stage": "check_in", "label_en": "Check-in", "label_ar": "الاستقبال",
              "properties": [{"property_key": "weight", "label_en": "Weight", "label_ar": "الوزن",
                              "description_en": "Body weight", "description_ar": null, "collection": "vitals",
                              "collected": true, "default_on": true, "relevance": "universal"}]}]},
  "stages": [{"stage": "check_in", "label_en": "Check-in", "label_ar": "الاستقبال", "description_en": null,
              "description_ar": "", "cells": [{"role": "doctor", "granted": true, "default": true, "forced": false},
                                              {"role": "secretary", "granted": false, "default": false,
                                               "forced": false}]}],
  "collections": [{"collection": "vitals", "label_en": "Vitals", "label_ar": "العلامات الحيوية",
                   "cells": [{"role": "doctor", "granted": true, "default": true, "forced": true}]}]})";

// Two components of one stage and one collection, the first with a null group_id and the second in
// group "bp".
inline constexpr const char* kBlueprint = R"({"stages": [{"stage": "check_in", "label_en": "Check-in",
  "label_ar": "الاستقبال", "components": [{"component_id": "weight", "version": 1, "property_key": "weight",
  "collection": "vitals", "group_id": null}, {"component_id": "blood_pressure", "version": 1,
  "property_key": "blood_pressure", "collection": "vitals", "group_id": "bp"}]}]})";

// The property's value is a map whose key is the unit. "allergies" has readable false, a null
// value and neither tier nor time, while "height" leaves "readable" out. 12:00+03:00 is 09:00 in
// UTC, the same moment as generated_at.
inline constexpr const char* kWorkingSet = R"({"generated_at": "2026-01-01T09:00:00Z", "patients": [
  {"patient_id": 1101, "properties": [{"property_key": "height", "value": {"cm": 170.0}, "quality_tier": "measured",
   "updated_at": "2026-01-01T12:00:00+03:00"}, {"property_key": "allergies", "value": null, "readable": false}]}]})";

// Properties hang on a visit here, so their time is recorded_at and not updated_at, and "readable"
// is given as true.
inline constexpr const char* kCurrentVisits = R"({"generated_at": "2026-01-01T09:00:00Z", "visits": [
  {"patient_id": 1101, "visit_id": 11010, "created_at": "2026-01-01T09:00:00Z", "properties": [
   {"property_key": "weight", "value": {"kg": 70.5}, "quality_tier": "measured",
    "recorded_at": "2026-01-01T09:05:00Z", "readable": true}]}]})";

// One patient in the shape the working set uses for each of its patients, without the list and
// generated_at around it.
inline constexpr const char* kClinicalPatient = R"({"patient_id": 1101, "properties": [
  {"property_key": "height", "value": {"cm": 170.0}, "quality_tier": "measured",
   "updated_at": "2026-01-01T12:00:00+03:00"}]})";

// 41 visits at 20 a page make three pages of 20, 20 and 1. This page holds a single row all the
// same, so the total cannot be taken from the length of the results.
inline constexpr const char* kVisitPage = R"({"total": 41, "page": 1, "page_size": 20, "results": [
  {"visit_id": 3, "created_at": "2026-01-01T09:00:00Z", "closed_at": "2026-01-01T10:00:00Z", "properties": [
   {"property_key": "weight", "value": {"kg": 70.5}, "recorded_at": "2026-01-01T09:05:00Z"}]}]})";

// Rights belong to a clinic and not to the account: stage_write, collection_read and permissions
// stand inside the clinic. The account's id is 5 and the doctor's is 501, so the two are not
// interchangeable.
inline constexpr const char* kAccount = R"({"id": 5, "phone": "+9647700000005", "full_name": "Lina Adel",
  "language": "ar", "is_superuser": false, "is_physician": true, "clinics": [{"id": 11, "name": "Al-Shifa",
  "specialty": "Internal medicine", "address_official": "Baghdad, Karrada", "registration_number": "R-11",
  "role": "physician", "default_visit_fee": 25000,
  "doctors": [{"id": 501, "full_name": "Lina Adel", "full_name_ar": "لينا عادل", "full_name_en": "Lina Adel",
               "degree_ar": "بورد", "degree_en": "Board"}],
  "stage_write": ["check_in"], "collection_read": ["vitals"], "permissions": ["visit.write_notes"],
  "role_name_ar": "طبيب", "role_name_en": "Physician"}]})";

// The digest is 64 hex digits, the 32 bytes of a SHA-256, and the size is a number.
inline constexpr const char* kUpdateFeed = R"({"version": "1.4.0", "url": "https://releases.example/orvessa-1.4.0.exe",
  "size": 123, "sha256": "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"})";
// The text stands under "detail" here, but under "description" with a "title" in the next
// constant, so a reader of both must know both shapes.
inline constexpr const char* kErrorBody = R"({"code": "PATIENT_NOT_FOUND", "detail": "No such patient"})";
inline constexpr const char* kRejection = R"({"code": "VALIDATION_ERROR", "description": "Out of range",
  "title": "Bad"})";
// The second visit has null in place of the vitals map, which must be checked before looking for
// "bp".
inline constexpr const char* kVisitsTable = R"([{"visit_id": 11010, "date": "2026-03-01", "vitals": {"bp": "120/80"}},
  {"visit_id": 11011, "date": "2026-03-02", "vitals": null}])";

inline constexpr const char* kTokenPair = R"({"access_token": "a.b.c", "refresh_token": "d.e.f"})";

// is_controlled is false and controlled_category null, so the category cannot be read as a text
// without a check.
inline constexpr const char* kMedicineResults = R"({"results": [{"id": 31, "name": "Amoxil", "type": "brand",
  "scientific_name": "Amoxicillin", "is_controlled": false, "controlled_category": null}]})";

// The drug ids are keys, and so texts, as JSON requires, while drug_id inside is a number. The
// pair 31 and 40 is listed under 31 only; the empty list under 40 does not mean that the two do
// not interact.
inline constexpr const char* kDrugInteractions = R"({"results": {"31": [{"drug_id": 40, "drug_name": "Warfarin",
  "description": "Raises INR", "effect_type": "major"}], "40": []}})";

// "PEN" is also the code in the allergy reading that the privacy test builds.
inline constexpr const char* kCatalogue = R"([{"name": "Penicillin", "code": "PEN", "is_choice": true}])";
inline constexpr const char* kChiefComplaints = R"([{"name_en": "Headache", "name_ar": "صداع"}])";

} // namespace orv::test::wire
