/*
 * Loads a fixed table of colleagues, clinic contacts first and personal ones last, into one demo
 * clinic's directory.
 */
#include "demo_accounts.h"
#include "fake_contacts.h"

namespace orv::fake {

// The first is the colleague the demo referrals of the patient data name.
void addDemoContacts(FakeContacts& contacts)
{
    // A missing specialty or note is an empty string, not a null pointer, because the JSON strings
    // are built straight from these pointers.
    struct Row {
        const char* name;
        const char* phone;
        const char* specialty;
        const char* notes;
        const char* source;
    };
    static const Row rows[] = {
        {"Dr. Samir Younis", "+9647801112233", "Cardiology", "Echo on Sundays and Tuesdays.", "clinic"},
        {"Dr. Noor Al-Rawi", "+9647705550142", "Dermatology", "", "clinic"},
        {"Dr. Kareem Jaber", "+9647512223344", "Orthopaedics", "Prefers referrals with X-rays attached.", "clinic"},
        {"Dr. Huda Salih", "+9647809990011", "", "", "clinic"},
        {"Dr. Mariam Aziz", "+962791234567", "Paediatric neurology", "Amman; answers WhatsApp after 4 pm.", "clinic"},
        {"Dr. Yusuf Hamdan", "+9647701239876", "Ophthalmology", "A colleague from medical school.", "personal"},
        {"Dr. Rana Odeh", "+9647714445566", "Endocrinology", "", "personal"},
    };
    // Entries go in one by one in table order. The clinic is the first of kDemoClinicIds, now 11,
    // so reordering that array would move the directory.
    for (const Row& row : rows)
        contacts.add(kDemoClinicIds[0], Json{{"name", row.name},
                                             {"phone", row.phone},
                                             {"specialty", row.specialty},
                                             {"notes", row.notes},
                                             {"source", row.source}});
}

} // namespace orv::fake
