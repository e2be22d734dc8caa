#pragma once
#include "clinical_data/components/component_definition.h"

namespace orv::clinical {

// {"date": "YYYY-MM-DD"}: a real date, not after today (UTC), at most 130
// years back.
class DateOfBirthComponent : public ComponentDefinition {
public:
    using ComponentDefinition::ComponentDefinition;
    Json validate(const Json& value, const QDateTime& now) const override;
    using ComponentDefinition::validate;
};

class DobDocumentedV1 final : public DateOfBirthComponent {
public:
    DobDocumentedV1();
};

class DobEstimatedV1 final : public DateOfBirthComponent {
public:
    DobEstimatedV1();
};

// {"items": [...]}: at most 50 trimmed, non-blank texts of at most 120
// UTF-16 units; later case-insensitive repeats are dropped.
class MedicalHistoryListComponent : public ComponentDefinition {
public:
    using ComponentDefinition::ComponentDefinition;
    Json validate(const Json& value, const QDateTime& now) const override;
    using ComponentDefinition::validate;

    static constexpr int kMaxEntries = 50;
    static constexpr int kMaxEntryLength = 120;
};

class AllergiesV1 final : public MedicalHistoryListComponent {
public:
    AllergiesV1();
};

class ChronicDiseasesV1 final : public MedicalHistoryListComponent {
public:
    ChronicDiseasesV1();
};

// {"text": "..."}: trimmed and not empty.
class PresentingComplaintV1 final : public ComponentDefinition {
public:
    PresentingComplaintV1();
    Json validate(const Json& value, const QDateTime& now) const override;
    using ComponentDefinition::validate;
};

} // namespace orv::clinical
