/*
 * Pins down what the log may show of addresses, headers, JSON bodies and free text, largely as
 * tables of input and expected output. JSON is masked by key, value by value; text that does not
 * decode, or nests too deep, is scrubbed for emails and digit runs instead. Descriptions give size
 * and kind in place of content. The tests share no state, so their order does not matter.
 */
#include "core/logging/log_redactor.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;
using Json = LogRedactor::Json;

namespace {

struct TextCase {
    QString input;
    QString expected;
};

// F is deduced from the bare function name, which works as long as that function has one overload
// and takes a lone QString.
template <typename F>
void expectEach(const std::vector<TextCase>& cases, F f)
{
    for (const auto& c : cases)
        EXPECT_EQ(f(c.input), c.expected) << c.input.toStdString();
}

// Keys are compared without regard to case. A value runs from the first = to the next &, so a=b=c
// loses b=c as a whole, and the later ? in x=1?y=2 belongs to the value. A flag without = has
// nothing to mask.
TEST(LogRedactor, MasksQueryValuesExceptVisibleKeys)
{
    const std::vector<TextCase> cases{
        {u"/patients/"_s, u"/patients/"_s},
        {u"/patients/?"_s, u"/patients/?"_s},
        {u"/p/?page=2&q=abc&limit="_s, u"/p/?page=2&q=***&limit="_s},
        {u"/p/?Page=2&PATIENT_ID=9"_s, u"/p/?Page=2&PATIENT_ID=9"_s},
        {u"/p/?flag&phone=%2B9647701234567"_s, u"/p/?flag&phone=***"_s},
        {u"/p/?a=b=c&date=2025-01-02&x=1?y=2"_s, u"/p/?a=***&date=2025-01-02&x=***"_s},
    };
    expectEach(cases, LogRedactor::maskUrlQuery);
}

// The cut is at the first ?, and the ellipsis stands even for an empty query.
TEST(LogRedactor, StripsTheWholeQuery)
{
    const std::vector<TextCase> cases{
        {u"/auth"_s, u"/auth"_s},
        {u"/auth?"_s, u"/auth?\u2026"_s},
        {u"/auth?next=/a?b"_s, u"/auth?\u2026"_s},
    };
    expectEach(cases, LogRedactor::stripUrlQuery);
}

// A part of the name is enough, as in X-Refresh-Token and x-auth-user, and a key is found with or
// without the hyphen, as X-Api-Key and apikey show.
TEST(LogRedactor, MasksHeadersWhoseNamesSuggestCredentialsKeepingOrder)
{
    const LogRedactor::Headers in{
        {u"Content-Type"_s, u"application/json"_s}, {u"Authorization"_s, u"Bearer abc"_s},
        {u"X-Refresh-Token"_s, u"r"_s},             {u"Cookie"_s, u"c"_s},
        {u"X-Api-Key"_s, u"k"_s},                   {u"apikey"_s, u"k"_s},
        {u"x-auth-user"_s, u"u"_s},                 {u"X-Request-Id"_s, u"42"_s},
    };
    const LogRedactor::Headers expected{
        {u"Content-Type"_s, u"application/json"_s}, {u"Authorization"_s, u"***"_s},
        {u"X-Refresh-Token"_s, u"***"_s},           {u"Cookie"_s, u"***"_s},
        {u"X-Api-Key"_s, u"***"_s},                 {u"apikey"_s, u"***"_s},
        {u"x-auth-user"_s, u"***"_s},               {u"X-Request-Id"_s, u"42"_s},
    };
    EXPECT_EQ(LogRedactor::redactHeaders(in), expected);
}

TEST(LogRedactor, MasksEveryTextButThoseOfShownKeysAtAnyDepth)
{
    // Numbers pass unless their key is a sensitive one: fee and age stay, Phone does not. Texts in
    // an array go by the key of the array, so tags are masked and permissions shown. Under token,
    // dob and value one mask replaces the whole content, be it an object or null.
    const Json in = Json::parse(R"({
        "id": 70, "fee": 70.0, "Phone": 7701234567, "state": "waiting", "reason": "chest pain",
        "patients": [{"FullName": "A B", "age": 3, "gender": "male"}, {"email": "a@b.co", "patientId": "p-9"}],
        "meta": {"name": "x", "kept": true, "tags": ["vip", "late"], "permissions": ["queue.read"]},
        "token": {"access": "t"}, "refreshToken": "r", "dob": null, "value": {"kg": 72.5}
    })");
    const Json expected = Json::parse(R"({
        "id": 70, "fee": 70.0, "Phone": "***", "state": "waiting", "reason": "***",
        "patients": [{"FullName": "***", "age": 3, "gender": "***"}, {"email": "***", "patientId": "p-9"}],
        "meta": {"name": "***", "kept": true, "tags": ["***", "***"], "permissions": ["queue.read"]},
        "token": "***", "refreshToken": "***", "dob": "***", "value": "***"
    })");
    const Json out = LogRedactor::redactJson(in);
    // Equality alone treats 70 and 70.0 as the same number, which is why the encoded texts are
    // compared next.
    EXPECT_EQ(out, expected);
    // Key order and the integer/real distinction survive.
    EXPECT_EQ(out.dump(), expected.dump());
    // A text under no key names nothing it could be shown by.
    EXPECT_EQ(LogRedactor::redactJson(Json("plain")), Json("***"));
    EXPECT_EQ(LogRedactor::redactJson(Json(42)), Json(42));
}

// Bodies and frames shaped as the service sends them: no name, number, code
// or note may survive, while ids, states, types, sequence numbers and times
// stay readable for whoever reads the log.
TEST(LogRedactor, LeavesNoPersonalValueInServiceBodiesAndFrames)
{
    // Names come in snake case, camel case, with a hyphen and with language suffixes, nested in
    // objects and arrays, so matching one spelling or the top level alone would not be enough.
    const std::vector<const char*> bodies{
        R"({"phone": "+9647701234567", "otp": "482913", "device_name": "Front desk"})",
        R"({"access_token": "eyJ.a.b", "refresh_token": "eyJ.c.d", "user": {"id": 3, "full_name": "Sara Ali",
            "full_name_ar": "سارة علي", "first_name": "Sara", "phone_number": "07701234567",
            "Email": "s@x.io", "role": "doctor"}})",
        R"({"results": [{"id": 41, "status": "waiting", "patient_name": "Omar K", "patient_phone": "07709876543",
            "date_of_birth": "1990-02-03", "national_id": "199012345", "name_en": "Omar", "created_at": "2025-01-02T10:00:00Z"}]})",
        R"({"id": 9, "visit_notes": "chest pain since Monday", "notes": "allergic to penicillin",
            "lab_notes": "fasting", "doctor": {"id": 2, "display-name": "Dr Hana", "mobile": "0780"}})",
        R"({"type": "message.created", "seq": 118, "data": {"id": 77, "conversation_id": 12,
            "author_phone": "07705550000", "contact_name": "Laila", "body": "see you at 5", "title": "Lab results ready", "sent_at": "2025-01-02T10:00:00Z"}})",
        R"({"type": "queue.updated", "seq": 4, "entries": [{"id": 5, "state": "called", "patientName": "Zaid",
            "fullNameAr": "زيد"}]})",
    };
    const std::vector<std::string> secrets{
        "Sara", "سارة", "0770", "0780", "s@x.io", "Omar", "1990-02-03", "199012345", "482913", "Front desk",
        "chest", "penicillin", "fasting", "Hana", "Laila", "see you", "Lab results", "Zaid", "زيد", "eyJ",
    };
    // Written without blanks after the colon, as the compact output is. Each fragment has to turn
    // up in one of the bodies, hence the joined text.
    const std::vector<std::string> readable{
        R"("id":)", R"("status":"waiting")", R"("state":"called")", R"("type":"message.created")",
        R"("seq":118)", R"("created_at":"2025-01-02T10:00:00Z")", R"("sent_at")", R"("conversation_id":12)",
        R"("role":"doctor")",
    };
    std::string all;
    for (const char* body : bodies) {
        const std::string out = LogRedactor::redactJsonString(QString::fromUtf8(body)).toStdString();
        ASSERT_EQ(out.find("{"), 0u) << body; // still JSON, not scrubbed free text
        all += out;
        for (const auto& secret : secrets)
            EXPECT_EQ(out.find(secret), std::string::npos) << secret << " in " << out;
    }
    for (const auto& kept : readable)
        EXPECT_NE(all.find(kept), std::string::npos) << kept;
}

TEST(LogRedactor, MasksSignedAddressesAndStorageKeysOfUploadsAndDownloads)
{
    const Json in{{"storage_key", "clinics/11/Sara Kareem scan.pdf"},
                  {"upload_url", "https://bucket.example/obj-1?X-Signature=abc"},
                  {"mime_type", "application/pdf"},
                  {"files", Json::array({Json{{"url", "https://bucket.example/f?sig=1"}}})}};
    const Json out = LogRedactor::redactJson(in);
    EXPECT_EQ(out["storage_key"], "***");
    EXPECT_EQ(out["upload_url"], "***");
    EXPECT_EQ(out["mime_type"], "application/pdf");
    EXPECT_EQ(out["files"][0]["url"], "***");
}

TEST(LogRedactor, EncodesMaskedBodiesPrettyOrCompact)
{
    EXPECT_EQ(LogRedactor::redactJsonPretty(u"{\"name\":\"Ali\",\"ids\":[1,2]}"_s),
              u"{\n  \"name\": \"***\",\n  \"ids\": [\n    1,\n    2\n  ]\n}"_s);
    EXPECT_EQ(LogRedactor::redactJsonPretty(Json{{"pin", 1234}}), u"{\n  \"pin\": \"***\"\n}"_s);
    EXPECT_EQ(LogRedactor::redactJsonString(u"{\"seq\": 4, \"type\": \"x\", \"mobile\": \"0770\", \"text\": \"hi\"}"_s),
              u"{\"seq\":4,\"type\":\"x\",\"mobile\":\"***\",\"text\":\"***\"}"_s);

    // Not JSON: scrubbed free text; pretty also cuts, compact does not.
    const QString broken = u"oops a@b.com +964 770 123 4567 "_s + QString(3000, u'x');
    const QString scrubbed = u"oops ***@*** *** "_s + QString(3000, u'x');
    EXPECT_EQ(LogRedactor::redactJsonString(broken), scrubbed);
    // Scrubbing comes before the cut: the scrubbed text is 17 characters of words and masks plus
    // 3000 x, so 17 are over. Cutting first could split a number and leave half of it
    // unrecognised.
    EXPECT_EQ(LogRedactor::redactJsonPretty(broken), scrubbed.left(3000) + u"\n\u2026(+17 more chars)"_s);
}

TEST(LogRedactor, ScrubsEmailsAndPhoneRunsInFreeText)
{
    // A run of nine digits goes and one of eight stays. The date has eight digits as well, but
    // with its two hyphens it is masked like a phone number, so dates in free text are lost too.
    const std::vector<TextCase> cases{
        {u"mail ali.b+x@mail.example.com now"_s, u"mail ***@*** now"_s},
        {u"call 0770-123-4567 or +9647701234567"_s, u"call *** or ***"_s},
        {u"visit on 2025-03-04"_s, u"visit on ***"_s},
        {u"id 12345678 stays"_s, u"id 12345678 stays"_s},
        {u"id 123456789 goes"_s, u"id *** goes"_s},
    };
    expectEach(cases, LogRedactor::scrubErrorMessage);
}

TEST(LogRedactor, AFrameNestedBeyondReasonIsScrubbedAsText)
{
    // Decoded, its redaction would recurse once per level, off the end of the stack.
    const QString deep = QString(100'000, u'[') + u"\"+9647701234567\""_s + QString(100'000, u']');
    // The brackets balance, so this is valid JSON: it is the depth, not broken syntax, that sends
    // it to the scrubber. The result is not shortened, as redactJsonString has no cut.
    EXPECT_EQ(LogRedactor::redactJsonString(deep), QString(100'000, u'[') + u"\"***\""_s + QString(100'000, u']'));
}

TEST(LogRedactor, NamesADocumentByIdAndMediaTypeAndItsFileOnlyByItsExtension)
{
    const auto doc = [](std::optional<qint64> id, const char* type, const char* name, bool withName) {
        return LogRedactor::describeDocument(id, QString::fromUtf8(type), QString::fromUtf8(name), withName);
    };
    EXPECT_EQ(doc(12, "image/png", "Sara Kareem.png", false), u"document 12 (image/png)"_s);
    EXPECT_EQ(doc(12, "image/png", "Sara Kareem.png", true), u"document 12 (image/png, file ***.png)"_s);
    EXPECT_EQ(doc(std::nullopt, "", "scan of Omar", true), u"document (file ***)"_s);
    // The one dot leads the name, so what follows is the name itself and not an extension; showing
    // it would give the name away.
    EXPECT_EQ(doc(std::nullopt, "", ".hidden", true), u"document (file ***)"_s);
    EXPECT_EQ(doc(7, "", "x.pdf", false), u"document 7"_s);
}

TEST(LogRedactor, CutsAfterThreeThousandCharacters)
{
    const QString exact(3000, u'a');
    EXPECT_EQ(LogRedactor::truncate(exact), exact);
    // The note comes on top of the 3000 kept characters, so a cut result is longer than the limit.
    // Its count covers what was left out, here one.
    EXPECT_EQ(LogRedactor::truncate(exact + u'b'), exact + u"\n\u2026(+1 more chars)"_s);
}

TEST(LogRedactor, DescribesBodiesBySizeAndKind)
{
    // The unit is chosen by the exact byte count, before rounding; that is why one byte short of a
    // megabyte reads 1024.0 KB and not 1.0 MB.
    const std::vector<std::pair<qint64, QString>> sizes{
        {0, u"0 B"_s},          {1023, u"1023 B"_s},        {1024, u"1.0 KB"_s},
        {1536, u"1.5 KB"_s},    {1048575, u"1024.0 KB"_s},  {1048576, u"1.0 MB"_s},
        {5 * 1048576 + 524288, u"5.5 MB"_s},
    };
    for (const auto& [n, text] : sizes)
        EXPECT_EQ(LogRedactor::formatBytes(n), text) << n;

    // Case and parameters such as charset do not matter. The xhtml type contains both html and
    // xml, so html has to win over xml. An image, like a missing type, is just a body.
    const std::vector<std::pair<std::optional<QString>, QString>> kinds{
        {std::nullopt, u"body"_s},
        {u"Application/JSON; charset=utf-8"_s, u"json"_s},
        {u"application/xhtml+xml"_s, u"html"_s},
        {u"application/xml"_s, u"xml"_s},
        {u"multipart/form-data"_s, u"form"_s},
        {u"text/plain"_s, u"text"_s},
        {u"image/png"_s, u"body"_s},
    };
    for (const auto& [type, kind] : kinds)
        EXPECT_EQ(LogRedactor::bodyKind(type), kind) << type.value_or(u"none"_s).toStdString();

    // Text is measured in UTF-8 bytes; a decoded value by its compact encoding.
    EXPECT_EQ(LogRedactor::describeBody(u"\u0628\u0628"_s, u"text/plain"_s), u"4 B text"_s);
    // The encoding is {"a":1}, seven bytes; the text above is two letters of two bytes each.
    EXPECT_EQ(LogRedactor::describeBody(Json{{"a", 1}}, u"application/json"_s), u"7 B json"_s);
}

} // namespace
