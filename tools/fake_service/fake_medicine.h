#pragma once
#include "fake_service.h"

#include <QList>

#include <optional>

namespace orv::fake {

class FakeSession;

struct FakeDrug {
    qint64 id = 0;
    QString name;
    bool product = false;
    std::optional<QString> scientificName;
    std::optional<QString> controlledCategory;
};

// One interacting pair as the service lists it: under each of its two drugs,
// with the description written for that side.
struct FakeInteraction {
    qint64 first = 0;
    qint64 second = 0;
    QString effectType;
    QString descriptionForFirst;
    QString descriptionForSecond;
};

// The drug catalogue routes: type-ahead search by name (case-insensitive
// substring) and the interaction check among the drugs asked for.
class FakeMedicine {
public:
    // With a session, both routes need a valid access token.
    explicit FakeMedicine(FakeService& service, const FakeSession* session = nullptr);

    void addDrug(FakeDrug drug) { drugs_.append(std::move(drug)); }
    void addInteraction(FakeInteraction interaction) { interactions_.append(std::move(interaction)); }
    std::optional<QString> nameOf(qint64 id) const;

private:
    FakeAnswer autocomplete(const FakeRequest& request) const;
    FakeAnswer interactions(const FakeRequest& request) const;

    const FakeSession* session_;
    QList<FakeDrug> drugs_;
    QList<FakeInteraction> interactions_;
};

// About sixty drugs in Latin and Arabic script, two of them controlled, and
// interacting pairs with effect types in mixed case, one of them empty.
void addDemoMedicines(FakeMedicine& medicine);

} // namespace orv::fake
