/*
 * Checks how JSON answers about medicines and drug interactions become entities. Interaction
 * answers are decoded first and then reduced to one entry per pair of drugs, while search results
 * are decoded into models that a mapper turns into entities. Missing or null results count as
 * empty in both, but a wrong type, a missing id or a malformed drug key throws JsonFormatError.
 */
#include "features/medicine/data/mappers/medicine_mappers.h"
#include "features/medicine/data/models/medicine_model.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

QString u8(const char* text) { return QString::fromUtf8(text); }

DrugInteraction di(const char* first, const char* second, const char* description, const char* effect)
{
    return {u8(first), u8(second), u8(description), u8(effect)};
}

// Takes only the value of "results" and wraps it here, so the table below can leave the envelope
// out.
QList<DrugInteraction> dedupe(const char* results)
{
    return dedupeDrugInteractions(drugInteractionAnswerFromJson(Json{{"results", Json::parse(results)}}));
}

TEST(DrugInteractionDedupe, OnePerPairInFirstSeenOrder)
{
    // A key is a drug id and its list holds the drugs it interacts with. In the first case "3"
    // lists 5 and "5" lists 3: one pair, with the lower id first and the text of the entry read
    // first. Keys are read in text order, so "10" comes before "3". Names are looked up after all
    // entries are read, which is why "new" also appears in the pair found under "1".
    const struct {
        const char* what;
        const char* results;
        QList<DrugInteraction> expected;
    } cases[] = {
        {"pair under both keys: names from both, the first entry's text",
         R"({"3": [{"drug_id": 5, "drug_name": "Aspirin", "description": "from 3", "effect_type": "Major"}],
             "5": [{"drug_id": 3, "drug_name": "Warfarin", "description": "from 5", "effect_type": "minor"}]})",
         {di("Warfarin", "Aspirin", "from 3", "Major")}},
        {"key order, not numeric order, decides",
         R"({"10": [{"drug_id": 3, "drug_name": "Warfarin", "description": "from 10", "effect_type": "x"}],
             "3": [{"drug_id": 10, "drug_name": "Ibuprofen", "description": "from 3", "effect_type": "y"}]})",
         {di("Warfarin", "Ibuprofen", "from 10", "x")}},
        {"a drug no entry names reads empty; pairs keep first-seen order",
         R"({"7": [{"drug_id": 9, "drug_name": "Nine", "description": "7-9", "effect_type": ""},
                   {"drug_id": 2, "drug_name": "Two", "description": "2-7", "effect_type": ""}]})",
         {di("", "Nine", "7-9", ""), di("Two", "", "2-7", "")}},
        {"a later entry renames a drug",
         R"({"1": [{"drug_id": 4, "drug_name": "old", "description": "a", "effect_type": ""}],
             "2": [{"drug_id": 4, "drug_name": "new", "description": "b", "effect_type": ""}]})",
         {di("", "new", "a", ""), di("", "new", "b", "")}},
        {"empty", "{}", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dedupe(c.results), c.expected) << c.what;
    EXPECT_TRUE(dedupeDrugInteractions(drugInteractionAnswerFromJson(Json{{"results", nullptr}})).isEmpty());
    EXPECT_TRUE(dedupeDrugInteractions(drugInteractionAnswerFromJson(Json::object())).isEmpty());
}

TEST(DrugInteractionDedupe, SeverityByEffectType)
{
    // Case does not matter, and further words or a hyphen do not hide a severe effect. An empty
    // effect is not severe.
    const std::pair<const char*, bool> cases[] = {
        {"Major", true},       {"CONTRAINDICATED", true}, {"serious risk", true}, {"Severe", true},
        {"Contra-indicated", true}, {"moderate", false}, {"Minor", false},      {"", false},
    };
    for (const auto& [effect, severe] : cases)
        EXPECT_EQ(di("a", "b", "d", effect).isSevere(), severe) << effect;
}

TEST(MedicineDecode, DefaultsAndBlanks)
{
    const auto medicines = medicineResultsFromJson(Json::parse(R"({"results": [
        {"id": 1},
        {"id": 2, "name": "Amoxil", "type": "product", "scientific_name": "  ", "is_controlled": null,
         "controlled_category": " "},
        {"id": 3, "name": "Tramadol", "type": "Product", "scientific_name": " Tramadol HCl ", "is_controlled": true,
         "controlled_category": "Schedule IV"}]})"));
    // Fatal, because the loop below indexes three models.
    ASSERT_EQ(medicines.size(), 3);
    // An entry with only an id gets the defaults. The type is matched by exact case, so "Product"
    // falls back to compound. A blank text becomes nullopt, but one with content keeps its outer
    // spaces, as " Tramadol HCl " does.
    const Medicine expected[] = {
        {1, QString(), MedicineType::compound, std::nullopt, false, std::nullopt},
        {2, u8("Amoxil"), MedicineType::product, std::nullopt, false, std::nullopt},
        {3, u8("Tramadol"), MedicineType::compound, u8(" Tramadol HCl "), true, u8("Schedule IV")},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MedicineModelMapper::toEntity(medicines[i]), expected[i]) << i;
    EXPECT_TRUE(medicineResultsFromJson(Json{{"results", nullptr}}).isEmpty());
    EXPECT_TRUE(medicineResultsFromJson(Json::object()).isEmpty());
}

TEST(MedicineDecode, MalformedAnswersThrow)
{
    // Ids must be JSON integers: 3.0 and "3" are refused although both could be read as 3. A wrong
    // type in one entry rejects the whole answer.
    const char* searches[] = {
        R"({"results": [{"name": "no id"}]})",
        R"({"results": [{"id": 3.0}]})",
        R"({"results": [{"id": "3"}]})",
        R"({"results": "none"})",
        R"({"results": {"id": 3}})",
        R"({"results": [{"id": 1, "is_controlled": "yes"}]})",
        R"([])",
    };
    for (const char* body : searches)
        EXPECT_THROW(medicineResultsFromJson(Json::parse(body)), JsonFormatError) << body;
    // Keys must consist of digits alone, so a sign, a space, a decimal point or an empty key
    // throws even when its list is empty. Here "results" must be an object, whereas a search needs
    // an array.
    const char* checks[] = {
        R"({"results": {"3a": []}})",
        R"({"results": {"-3": []}})",
        R"({"results": {" 3": []}})",
        R"({"results": {"3.0": []}})",
        R"({"results": {"": []}})",
        R"({"results": []})",
        R"({"results": {"3": {"drug_id": 4}}})",
        R"({"results": {"3": [{"drug_name": "no id"}]}})",
        R"({"results": {"3": [{"drug_id": 4.0}]}})",
    };
    for (const char* body : checks)
        EXPECT_THROW(drugInteractionAnswerFromJson(Json::parse(body)), JsonFormatError) << body;
}

} // namespace
