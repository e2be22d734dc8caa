#pragma once
#include "features/lab_referrals/domain/entities/lab_test.h"

#include <QList>

#include <variant>

namespace orv {

// No equality: a Loading after a Loading still notifies. Idle is emitted
// only when the state is not Idle already.
struct LabTestSearchIdle {};
struct LabTestSearchLoading {};
struct LabTestSearchResults {
    // In the service's order; possibly empty.
    QList<LabTest> tests;
};
struct LabTestSearchError {};

// A struct around the variant: a std::variant of types without equality still
// claims to have one, and the holder would try to compare states.
struct LabTestSearchState {
    std::variant<LabTestSearchIdle, LabTestSearchLoading, LabTestSearchResults, LabTestSearchError> value;

    template <typename T>
    bool is() const { return std::holds_alternative<T>(value); }
};

} // namespace orv
